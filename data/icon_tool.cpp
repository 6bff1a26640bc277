// Build tool: turns the icon's pixel images (XPM) into the files that are
// installed.
//
//   kymora_icon_tool png <in.xpm> <out.png>
//       writes the image as PNG, with its transparency
//
// It fails when an image uses a colour outside the standard 16-colour
// palette or a pixel that is neither opaque nor fully transparent.  The
// Windows icon is made by data/windows/make_icon.py, for every build.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <cstdio>
#include <optional>

namespace {

// The standard 16-colour palette, in its usual order.
constexpr std::array<QRgb, 16> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

std::optional<int> PaletteIndex(QRgb colour)
{
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        if (qRgb(qRed(colour), qGreen(colour), qBlue(colour)) == kPalette[i]) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "kymora_icon_tool: %s\n", qPrintable(message));
    return 1;
}

// Loads an icon image and checks that it keeps to the palette and to
// all-or-nothing transparency.  Returns a null image after reporting why.
QImage LoadChecked(const QString& path)
{
    QImage image(path);
    if (image.isNull()) {
        Fail(QStringLiteral("cannot read %1").arg(path));
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int alpha = qAlpha(pixel);
            if (alpha != 0 && alpha != 255) {
                Fail(QStringLiteral("%1: pixel (%2, %3) is partly transparent").arg(path).arg(x).arg(y));
                return {};
            }
            if (alpha == 255 && !PaletteIndex(pixel)) {
                Fail(QStringLiteral("%1: pixel (%2, %3) has colour %4, not in the 16-colour palette")
                         .arg(path)
                         .arg(x)
                         .arg(y)
                         .arg(QColor(pixel).name()));
                return {};
            }
        }
    }
    return image;
}

int WritePng(const QString& in, const QString& out)
{
    const QImage image = LoadChecked(in);
    if (image.isNull()) {
        return 1;
    }
    if (!image.save(out, "PNG")) {
        return Fail(QStringLiteral("cannot write %1").arg(out));
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kymora_icon_tool png <in.xpm> <out.png>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QList<QString> args;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    if (args.size() == 3 && args[0] == QLatin1String("png")) {
        return WritePng(args[1], args[2]);
    }
    return Usage();
}
