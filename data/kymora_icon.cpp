/*
 * Joins two Qt resource images into one QIcon, which picks between them by size.
 */
#include "data/kymora_icon.h"

#include <QString>

namespace kymora {

QIcon KymoraIcon()
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(kIcon32Resource));
    icon.addFile(QString::fromLatin1(kIcon16Resource));
    return icon;
}

}  // namespace kymora
