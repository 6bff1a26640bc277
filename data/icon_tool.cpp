// Build tool: turns the icon's pixel images (XPM) into the files that are
// installed or linked into the program.
//
//   kymora_icon_tool png <in.xpm> <out.png>
//       writes the image as PNG, with its transparency
//   kymora_icon_tool ico <out.ico> <in.xpm>...
//       writes one icon file holding every image at 4 bits per pixel in the
//       standard 16-colour palette, with a transparency mask
//
// Both fail when an image uses a colour outside that palette or a pixel that
// is neither opaque nor fully transparent.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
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

void Put16(QByteArray& out, int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    out.append(static_cast<char>(v & 0xFFu));
    out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(static_cast<char>((value >> shift) & 0xFFu));
    }
}

int RowBytes(int bitsPerRow)
{
    return (bitsPerRow + 31) / 32 * 4;
}

// One icon image as a 4-bit device-independent bitmap: header, palette,
// colour pixels and transparency mask, both bottom-up.  Transparent pixels
// are colour 0 with their mask bit set.
QByteArray IconImage(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const int colourRow = RowBytes(w * 4);
    const int maskRow = RowBytes(w);

    QByteArray out;
    Put32(out, 40);  // header size
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(2 * h));  // colour and mask together
    Put16(out, 1);                                  // planes
    Put16(out, 4);                                  // bits per pixel
    Put32(out, 0);                                  // no compression
    Put32(out, static_cast<std::uint32_t>((colourRow + maskRow) * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);  // colours used
    Put32(out, 0);
    for (const QRgb colour : kPalette) {
        out.append(static_cast<char>(qBlue(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qRed(colour)));
        out.append('\0');
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int index = qAlpha(pixel) == 0 ? 0 : *PaletteIndex(pixel);
            auto& byte = row[x / 2];
            byte = static_cast<char>(byte | (x % 2 == 0 ? index << 4 : index));
        }
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) {
                auto& byte = row[x / 8];
                byte = static_cast<char>(byte | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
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

int WriteIco(const QString& out, const QList<QString>& inputs)
{
    QList<QImage> images;
    for (const QString& in : inputs) {
        const QImage image = LoadChecked(in);
        if (image.isNull()) {
            return 1;
        }
        if (image.width() > 256 || image.height() > 256) {
            return Fail(QStringLiteral("%1 is larger than an icon image may be").arg(in));
        }
        images.append(image);
    }

    QByteArray directory;
    Put16(directory, 0);
    Put16(directory, 1);  // an icon, not a cursor
    Put16(directory, static_cast<int>(images.size()));

    QByteArray data;
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const QImage& image : images) {
        const QByteArray bitmap = IconImage(image);
        directory.append(static_cast<char>(image.width() % 256));
        directory.append(static_cast<char>(image.height() % 256));
        directory.append(static_cast<char>(16));  // colours
        directory.append('\0');
        Put16(directory, 1);
        Put16(directory, 4);
        Put32(directory, static_cast<std::uint32_t>(bitmap.size()));
        Put32(directory, offset);
        offset += static_cast<std::uint32_t>(bitmap.size());
        data.append(bitmap);
    }
    if (!WriteFile(out, directory + data)) {
        return Fail(QStringLiteral("cannot write %1").arg(out));
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kymora_icon_tool png <in.xpm> <out.png>\n"
                 "       kymora_icon_tool ico <out.ico> <in.xpm>...\n");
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
    if (args.size() >= 3 && args[0] == QLatin1String("ico")) {
        return WriteIco(args[1], args.mid(2));
    }
    return Usage();
}
