#pragma once

// UTF-8, as the game's core writes its texts, to and from Windows' UTF-16;
// and the system's font.

#include <windows.h>

#include <string>

namespace kymora::win {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

// The system's message font at `dpi`: the font Windows gives dialogs and
// their controls, at a height of `pixels` form pixels (0: its own height).
HFONT SystemFont(UINT dpi, int pixels, LONG weight = FW_NORMAL);

}  // namespace kymora::win
