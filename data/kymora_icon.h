#pragma once

#include <QIcon>

namespace kymora {

// Resource paths of the program's icon images, 32 x 32 and 16 x 16.
inline constexpr const char* kIcon32Resource = ":/icons/kymora-32.xpm";
inline constexpr const char* kIcon16Resource = ":/icons/kymora-16.xpm";

// The program's icon with both of its images, for the main window.
QIcon KymoraIcon();

}  // namespace kymora
