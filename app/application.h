#pragma once

#include <QApplication>

#include "data/kymora_icon.h"

namespace kymora {

// What the program sets up on its application before the window exists.
inline void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Kymora"));
    QApplication::setApplicationVersion(QStringLiteral(KYMORA_DISPLAY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(KYMORA_APP_ID));
    QApplication::setWindowIcon(KymoraIcon());
}

}  // namespace kymora
