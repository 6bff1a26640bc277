// From another process, as a player's tools meet the game: starts
// Kymora.exe, finds its window, presses a few controls, types, reads the
// boxes and the controls' names through MSAA, walks the tab order and
// closes the window.
//
//   win_smoke_test <Kymora.exe>

#include <windows.h>
#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/win/accessible_name.h"
#include "win/accessibility.h"
#include "win/resource.h"

namespace {

// Failed checks only add to this count and the run goes on, so one run reports them all; the exit
// code is taken from it at the end.
int failures = 0;

void Check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

// Asks with WM_GETTEXT because GetWindowTextW does not read a control's text in another process.
// Text beyond 255 characters is cut to fit the buffer.
std::wstring TextOf(HWND hwnd)
{
    wchar_t text[256] = {};
    SendMessageW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

// Polls about every 20 milliseconds. The condition is tested before the deadline, so it runs at
// least once, and it may run many times, so it must bear repeating.
template <typename Condition>
bool WaitFor(Condition done, double seconds = 30.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK LookAt(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    // Both must match: the class alone could pick another running game, the process alone another
    // of its top-level windows. Returning FALSE ends the enumeration at the first match; without
    // one, `found` stays nullptr.
    if (owner != search->pid || std::wstring(cls) != L"KymoraMainform") return TRUE;
    search->found = hwnd;
    return FALSE;
}

// The game's window among those of the process `pid`, or nullptr: another
// game may be running beside this one.
HWND WindowOf(DWORD pid)
{
    Search search{pid, nullptr};
    EnumWindows(LookAt, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring NameOf(HWND hwnd) { return kymora::win::AccessibleName(hwnd); }

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: win_smoke_test <Kymora.exe>\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The quotes keep a path with spaces together as one argument. CreateProcessW may write into
    // the command line, so it gets this string's own buffer.
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Wine now and then fails to start a program, seldom and at random: up
    // to three starts.
    bool started = false;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        started = CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process) != FALSE;
        if (!started) {
            std::fprintf(stderr, "cannot start the game (start %d of 3): %lu\n", attempt, GetLastError());
        }
    }
    if (!started) {
        return 1;
    }
    HWND window = nullptr;
    // Each poll stores what it found, so after a timeout `window` may still hold a window that is
    // not visible, and the checks below run on it.
    Check(WaitFor([&] {
              window = WindowOf(process.dwProcessId);
              return window != nullptr && IsWindowVisible(window);
          }),
          "the window is up");
    if (window != nullptr) {
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        Check(std::wstring(title) == L"Kymora", "the window's title is 'Kymora'");
        const HWND box0 = GetDlgItem(window, IDC_BOX0);
        const HWND up0 = GetDlgItem(window, IDC_UP0);
        const HWND down1 = GetDlgItem(window, IDC_DOWN0 + 1);
        Check(TextOf(box0) == L" 0", "period(0) shows ' 0'");
        SendMessageW(up0, BM_CLICK, 0, 0);
        SendMessageW(up0, BM_CLICK, 0, 0);
        Check(WaitFor([&] { return TextOf(box0) == L" 2"; }), "two presses of Up(0) show ' 2'");
        SendMessageW(down1, BM_CLICK, 0, 0);
        Check(WaitFor([&] { return TextOf(GetDlgItem(window, IDC_BOX0 + 1)) == L" 15"; }),
              "Down(1) from 0 wraps to ' 15'");
        const HWND box2 = GetDlgItem(window, IDC_BOX0 + 2);
        // Selects the whole text first, so the typed character replaces it instead of joining it.
        SendMessageW(box2, EM_SETSEL, 0, -1);
        SendMessageW(box2, WM_CHAR, L'7', 1);
        Check(TextOf(box2) == L"7", "typing 7 into period(2)");
        // Pressing another wave's arrow must not rewrite this box: its text has to stay "7",
        // without the leading space the game puts before its own numbers, as in " 2".
        SendMessageW(up0, BM_CLICK, 0, 0);
        Check(TextOf(box2) == L"7", "the typed text stays as typed");

        Check(NameOf(box0) == L"Wave 1 period", "period(0) is named 'Wave 1 period'");
        Check(NameOf(up0) == L"Raise wave 1 period", "Up(0) is named 'Raise wave 1 period'");
        Check(NameOf(down1) == L"Lower wave 2 period", "Down(1) is named 'Lower wave 2 period'");
        Check(NameOf(GetDlgItem(window, IDC_PLOT)) == L"Difference trace", "the plot is named 'Difference trace'");

        const HWND plot = GetDlgItem(window, IDC_PLOT);
        Check(GetNextDlgTabItem(window, plot, FALSE) == box0, "Tab from the plot goes to period(0)");
        // Down(2) is the last stop here, so the search wraps round to the first.
        Check(GetNextDlgTabItem(window, GetDlgItem(window, IDC_DOWN0 + 2), FALSE) == plot,
              "with three waves, Tab from Down(2) goes back to the plot");

        // Posted, not sent, so the test does not block while the game shuts down; the wait below
        // has the time limit.
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    // A process still running reports STILL_ACTIVE (259) as its code, so the wait's result is
    // checked too.
    Check(ended && code == 0, "closing the window ends the game with exit code 0");
    // A game that did not end in time, or whose window was never found and so never asked to
    // close, must not outlive the test.
    if (!ended) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CoUninitialize();
    std::printf("%s\n", failures == 0 ? "smoke test passed" : "smoke test FAILED");
    return failures == 0 ? 0 : 1;
}
