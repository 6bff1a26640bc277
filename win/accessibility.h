#pragma once

// What assistive technology reads of the window: each control's name (and
// the plot's description) through MSAA, and the game's announcements
// through UI Automation's notification event where Windows has it.

#include <windows.h>

#include <functional>
#include <string>

namespace kymora::win {

// IAccessible's interface id.  mingw-w64's import library gives the symbol
// IID_IAccessible a wrong value, so the program names it itself.
inline constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// COM on this thread, started the first time it is needed (by assistive
// technology or the help command) and kept for the rest of the run.
void EnsureCom();

// What MSAA reads for one control, asked afresh on every request.
struct AccessibleText {
    std::function<std::wstring()> name;
    std::function<std::wstring()> description;  // may be empty
    long role = 0;                              // 0: the control's own
    // The default action where the system's object has none; may be empty.
    std::function<void()> press;
};

// Answers WM_GETOBJECT for the client object of `hwnd`: the system's own
// accessible object, with `text` for its name, description and role.
LRESULT AccessibleObject(HWND hwnd, WPARAM wParam, LPARAM lParam, const AccessibleText& text);

// Gives `hwnd`, a standard control, the name `name` for MSAA.
void NameControl(HWND hwnd, std::wstring name);

// Speaks `text` once through UI Automation's notification event, raised on
// `hwnd`.  Returns false where the system has no such event (before
// Windows 10 1709, and in Wine).
bool AnnounceToScreenReader(HWND hwnd, const std::wstring& text);

}  // namespace kymora::win
