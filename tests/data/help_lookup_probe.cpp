// Prints where the game, installed with its executable in the given folder,
// finds its help file; fails when it finds none.

#include <QString>

#include <cstdio>

#include "ui/help_viewer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_lookup_probe <folder of the executable>\n");
        return 2;
    }
    const QString found = kymora::FindHelpFile(QStringLiteral("Zedida.riz"), QString::fromLocal8Bit(argv[1]));
    if (found.isEmpty()) {
        std::fprintf(stderr, "no help file found\n");
        return 1;
    }
    std::printf("%s\n", qPrintable(found));
    return 0;
}
