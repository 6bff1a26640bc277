#pragma once

// UTF-8, as the game's core writes its texts, to and from Windows' UTF-16.

#include <string>

namespace kymora::win {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace kymora::win
