// The baseline: an empty Win32 window of the game's size with the same
// menus, built from the same command table, ending after its first paint.
//   win_empty_window <file for the peak memory>
// Built as win_empty_window_controls (KYMORA_EMPTY_WITH_COMMON_CONTROLS), it
// also loads the common controls 6 as the game does, and shows what that
// load alone costs: the benchmark prints it for reference.
#include <windows.h>
#ifdef KYMORA_EMPTY_WITH_COMMON_CONTROLS
#include <commctrl.h>
#endif

#include <string>

#include "bench/win/first_frame.h"
#include "flow/form_commands.h"

namespace {

std::wstring Wide(const char* text)
{
    std::wstring out;
    for (; *text != '\0'; ++text) out += static_cast<wchar_t>(*text);
    return out;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command, int show)
{
    using namespace kymora::form_commands;
#ifdef KYMORA_EMPTY_WITH_COMMON_CONTROLS
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
#endif
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = Proc;
    cls.hInstance = instance;
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = L"EmptyWindow";
    RegisterClassExW(&cls);
    HMENU bar = CreateMenu();
    HMENU popups[std::size(kMenus)];
    for (std::size_t m = 0; m < std::size(kMenus); ++m) {
        popups[m] = CreatePopupMenu();
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popups[m]), Wide(kMenus[m].caption).c_str());
    }
    for (std::size_t row = 0; row < kItemCount; ++row) {
        const HMENU popup = popups[static_cast<std::size_t>(kItems[row].menu)];
        if (kItems[row].IsSeparator()) {
            AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(popup, MF_STRING, 1000 + row, Wide(kItems[row].caption).c_str());
        }
    }
    RECT rect{0, 0, 536, 311};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, TRUE, 0);
    HWND window = CreateWindowExW(0, L"EmptyWindow", L"Empty", WS_OVERLAPPEDWINDOW, 153 + rect.left, 135 + rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, bar, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);
    return kymora::bench::RunUntilPainted(window, window, command);
}
