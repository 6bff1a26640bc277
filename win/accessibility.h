#pragma once

// What assistive technology reads of the window: each control's name (and
// the plot's description) through MSAA, and the game's announcements
// through UI Automation's notification event where Windows has it.

#include <windows.h>

#include <functional>
#include <string>

namespace kymora::win {

// What MSAA reads for one control, asked afresh on every request.
struct AccessibleText {
    std::function<std::wstring()> name;
    std::function<std::wstring()> description;  // may be empty
    long role = 0;                              // 0: the control's own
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
