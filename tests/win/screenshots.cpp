// Takes the Windows program's screenshots, as a player sees it at the
// prefix's DPI: the start, the High Fidelity row at 14.9, the About box,
// and with an installer, each of its pages up to the finish page.
//
//   win_screenshots <Kymora.exe> <folder> [<setup.exe>]
//
// Each picture is a 24-bit BMP of the window with its frame, named
// <what>-<dpi>.bmp; tests/win/screenshots.sh turns them into PNGs.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "flow/form_commands.h"
#include "win/resource.h"

namespace {

// Drives the real program, and optionally its installer, from outside through window messages and
// saves pictures of what appears. Start launches a process, WindowOf finds its window by process
// id and title, WaitFor repeats that search until it succeeds or time runs out, and Shoot copies
// the window's area of the screen to a BMP. The steps in wmain depend on order, since each picture
// shows the state left by the messages before it. WaitFor tests its condition at least once, then
// about every 50 ms, and returns false after the deadline.
template <typename Condition>
bool WaitFor(Condition done, double seconds = 30.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Carries the search terms into the EnumWindows callback and the result back out; found stays null
// when nothing matches.
struct Search {
    DWORD pid;
    const wchar_t* title;
    HWND found;
};

// Returns TRUE to go on to the next window and FALSE to stop at the first match. The title needs
// only to contain the text, so "Kymora" also matches "About Kymora".
BOOL CALLBACK LookAt(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    if (owner != search->pid || !IsWindowVisible(hwnd) || std::wstring(title).find(search->title) == std::wstring::npos) {
        return TRUE;
    }
    search->found = hwnd;
    return FALSE;
}

// Gives null when the process has no visible top-level window with such a title, which lets
// callers poll it both for a window appearing and for one going away.
HWND WindowOf(DWORD pid, const wchar_t* title)
{
    Search search{pid, title, nullptr};
    EnumWindows(LookAt, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The window, its frame included, as the screen shows it, after it has had
// time to paint.
void Shoot(HWND window, const std::wstring& path)
{
    // The pixels are taken from the screen, not from the window, so anything lying over it ends up
    // in the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A positive height stores the bottom row first, as BMP files do, so the bits can be written
    // out unchanged.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    // Rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and takes 304.
    const DWORD rowBytes = static_cast<DWORD>((w * 3 + 3) / 4 * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // A 24-bit image has no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + rowBytes * static_cast<DWORD>(h);
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        std::fwrite(&file, sizeof(file), 1, out);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out);
        std::fwrite(bits, rowBytes, static_cast<std::size_t>(h), out);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::printf("%ls (%d x %d)\n", path.c_str(), w, h);
}

// The path is quoted so that one with spaces stays a single argument. The command line is a local,
// writable string because CreateProcessW may modify that buffer.
PROCESS_INFORMATION Start(const std::wstring& program)
{
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    return process;
}

// Chooses a menu command by its form name, the row number being added to the first row's id.
// Posting returns at once, so a command that opens a dialog does not hold up this program.
void Command(HWND window, const char* name)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_ROW0 + kymora::form_commands::RowOf(name), 0), 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: win_screenshots <Kymora.exe> <folder> [<setup.exe>]\n");
        return 2;
    }
    const std::wstring folder = argv[2];
    const HDC screen = GetDC(nullptr);
    // The DPI goes into each file name, so at 96 the first picture is start-96.bmp and runs at
    // different settings can share a folder.
    const std::wstring dpi = std::to_wstring(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    const auto name = [&](const wchar_t* what) { return folder + L"\\" + what + L"-" + dpi + L".bmp"; };

    PROCESS_INFORMATION game = Start(argv[1]);
    HWND window = nullptr;
    // The condition also stores the handle it finds, so window is valid once the wait succeeds.
    // Without a main window there is nothing to photograph, and the run ends with 1.
    if (!WaitFor([&] { return (window = WindowOf(game.dwProcessId, L"Kymora")) != nullptr; })) return 1;
    Shoot(window, name(L"start"));
    Command(window, "HighFidelityMenu");
    // SendMessageW returns after the click has been handled, so both steps are done before the
    // picture is taken.
    for (int i = 0; i < 2; ++i) SendMessageW(GetDlgItem(window, IDC_DOWN0), BM_CLICK, 0, 0);
    Shoot(window, name(L"high-fidelity-14.9"));
    Command(window, "AboutMenu");
    HWND about = nullptr;
    if (WaitFor([&] { return (about = WindowOf(game.dwProcessId, L"About Kymora")) != nullptr; })) {
        Shoot(about, name(L"about"));
        PostMessageW(about, WM_CLOSE, 0, 0);
    }
    // The dialog has to be gone before the main window is told to close. If it never opened, this
    // passes at once.
    WaitFor([&] { return WindowOf(game.dwProcessId, L"About Kymora") == nullptr; });
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(game.hProcess, 10000);

    if (argc > 3) {
        PROCESS_INFORMATION setup = Start(argv[3]);
        const wchar_t* pages[] = {L"setup-1-welcome", L"setup-2-licence", L"setup-3-folder", L"setup-4-done"};
        for (const wchar_t* page : pages) {
            HWND installer = nullptr;
            // The window is looked up again for each page; if it is not found in time, the
            // remaining pages are skipped.
            if (!WaitFor([&] { return (installer = WindowOf(setup.dwProcessId, L"Kymora")) != nullptr; })) break;
            Shoot(installer, name(page));
            if (std::wstring(page) == L"setup-3-folder") {
                // Install, and wait for the finish page's own text.
                SendMessageW(installer, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(installer, 1)));
                // A fixed pause, not a poll: the window title searched for does not tell one page
                // from the next.
                std::this_thread::sleep_for(std::chrono::seconds(3));
                Shoot(installer, name(L"setup-4-finish"));
                // Finish without running the game.
                TerminateProcess(setup.hProcess, 0);
                break;
            }
            // Imitates a click on the button with id 1 by sending its parent the notification a
            // real click would cause, with the button's handle in lParam.
            SendMessageW(installer, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(installer, 1)));
        }
        WaitForSingleObject(setup.hProcess, 10000);
    }
    return 0;
}
