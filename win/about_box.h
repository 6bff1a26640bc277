#pragma once

#include <windows.h>

namespace kymora::win {

// Shows the About box over `owner`, which takes no input while the box is
// open, and returns when the player has closed it.
void ShowAboutBox(HINSTANCE instance, HWND owner);

// The About box while it is open, or nullptr.
HWND OpenAboutBox();

}  // namespace kymora::win
