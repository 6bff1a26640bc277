// The program's icon: the two pixel images as the program and the
// installation see them, and the tool that turns them into files.

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include "data/kymora_icon.h"

namespace kymora {
namespace {

// The build passes both in as macros, and the tests of files on disk form their paths from them.
const QString kBuildDir = QStringLiteral(KYMORA_DATA_BUILD_DIR);
const QString kAppId = QStringLiteral(KYMORA_APP_ID);

// qRgb sets the alpha to 255, so a pixel must be opaque to compare equal to one of these.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kLightGrey = qRgb(192, 192, 192);
constexpr QRgb kMidGrey = qRgb(128, 128, 128);
constexpr QRgb kDarkGreen = qRgb(0, 128, 0);

// Brings every image to one pixel format, because QImage counts images of different formats as
// different even where they show the same colours. An unreadable path gives a null image.
QImage Load(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The opaque colours of an image; transparent pixels count as 0.
std::set<QRgb> Colours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A transparent pixel can still carry colour bits, so all of them become one entry.
            // Others get full alpha here, so partial transparency does not show in the set.
            colours.insert(qAlpha(pixel) == 0 ? 0u : pixel | 0xFF000000u);
        }
    }
    return colours;
}

// Whether the first opaque pixel met walking inwards from each edge's middle
// is black: the picture has its outline all round.
bool OutlinedByBlack(const QImage& image)
{
    const int w = image.width(), h = image.height();
    // Each walk is a start and a step: at size 32 they start at (16, 0), (16, 31), (0, 16) and
    // (31, 16) and head for the opposite edge.
    const struct { int x, y, dx, dy; } walks[] = {
        {w / 2, 0, 0, 1}, {w / 2, h - 1, 0, -1}, {0, h / 2, 1, 0}, {w - 1, h / 2, -1, 0}};
    for (const auto& walk : walks) {
        int x = walk.x, y = walk.y;
        // The bounds test comes first, so that a wholly transparent line ends just outside the
        // image without a read there; the check after the loop then returns false.
        while (image.valid(x, y) && qAlpha(image.pixel(x, y)) == 0) {
            x += walk.dx;
            y += walk.dy;
        }
        if (!image.valid(x, y) || (image.pixel(x, y) | 0xFF000000u) != kBlack) return false;
    }
    return true;
}

struct ImageCase {
    int size;
    const char* resource;
    bool midGrey;  // only the larger image has the mid-grey bevel
};
// The order matters: the Windows icon test compares entry i with image i of the icon file.
const ImageCase kImages[] = {{32, kIcon32Resource, true}, {16, kIcon16Resource, false}};

TEST(IconTest, EachImageIsTheMonitorInItsPalette)
{
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.size);
        const QImage image = Load(QString::fromLatin1(c.resource));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.size, c.size));

        // The sets must be equal, so a colour that is missing fails as much as one too many.
        std::set<QRgb> expected = {0u, kBlack, kWhite, kLightGrey, kDarkGreen};
        if (c.midGrey) expected.insert(kMidGrey);
        EXPECT_EQ(Colours(image), expected);

        for (const QPoint corner : {QPoint(0, 0), QPoint(c.size - 1, 0), QPoint(0, c.size - 1),
                                    QPoint(c.size - 1, c.size - 1)}) {
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
        }
        // Colours hides partial alpha, so each pixel is checked here for being fully opaque or
        // fully transparent.
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
            }
        }
        EXPECT_TRUE(OutlinedByBlack(image));
    }
}

TEST(IconTest, TheWindowIconHoldsBothImages)
{
    const QList<QSize> sizes = KymoraIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

TEST(IconTest, InstalledFilesMatchTheImages)
{
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.size);
        // Each arg() fills the lowest marker left, wherever it occurs, so one size fills both %2:
        // "icons/32x32/" for 32.
        const QString png = QStringLiteral("%1/icons/%2x%2/%3.png").arg(kBuildDir).arg(c.size).arg(kAppId);
        EXPECT_EQ(Load(png), Load(QString::fromLatin1(c.resource))) << png.toStdString();
    }
}

// The Windows icon: the two 16-colour drawings first, then the 32-bit
// images of the SVG (tests/win checks those where Windows reads them).
TEST(IconTest, TheWindowsIconStartsWithTheImages)
{
#ifndef KYMORA_WINDOWS_ICON_BUILT
    // The skip returns from the test, so nothing below runs in such a build.
    GTEST_SKIP() << "the Windows icon is not made without Python and rsvg-convert";
#endif
    QImageReader ico(QDir(kBuildDir).filePath("windows/kymora.ico"), "ico");
    ASSERT_TRUE(ico.canRead()) << ico.errorString().toStdString();
    // The two drawings and eight further images.
    ASSERT_EQ(ico.imageCount(), 10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kImages[i].size);
        ASSERT_TRUE(ico.jumpToImage(i));
        // The reader stands at image i only after a successful jump, hence the assertion before
        // the read.
        EXPECT_EQ(ico.read().convertToFormat(QImage::Format_ARGB32), Load(QString::fromLatin1(kImages[i].resource)));
    }
}

// Runs the tool on a white 4 by 4 image with a single pixel changed, so that pixel alone decides
// between the cases.
TEST(IconToolTest, RefusesColoursOutsideThePaletteAndPartialTransparency)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QRgb pixel;
        bool accepted;
    };
    const Case cases[] = {
        {"palette colour", qRgb(0, 128, 128), true},
        {"transparent", qRgba(0, 0, 0, 0), true},
        {"off the palette", qRgb(18, 52, 86), false},
        {"half transparent", qRgba(255, 255, 255, 128), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(kWhite);
        image.setPixel(1, 2, c.pixel);
        const QString in = dir.filePath("in.png");
        ASSERT_TRUE(image.save(in));
        QProcess tool;
        tool.start(QStringLiteral(KYMORA_ICON_TOOL), {"png", in, dir.filePath("out.png")});
        // This is also false when the tool could not be started, so a missing tool is not mistaken
        // for a refusal.
        ASSERT_TRUE(tool.waitForFinished(10000));
        // The exit code means something only after a normal exit, so both are needed to count as
        // accepted.
        EXPECT_EQ(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, c.accepted)
            << tool.readAllStandardError().toStdString();
    }
}

}  // namespace
}  // namespace kymora
