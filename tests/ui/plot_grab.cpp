// The desktop plot's pixels, for comparing with the page's: reads puzzle
// states from standard input and, for each, grabs a PlotArea of the form's
// size on Qt's offscreen platform at the given device scale and writes its
// pixels.
//
//   plot_grab SCALE < states
//
// A state is 14 words: waveCount, highFidelity (0 or 1), the six hidden
// periods and the six settings, each as the bits of its float in 8
// hexadecimal digits, so that any float, infinities and NaN among them,
// goes in exactly.  For each state the output holds a line "WIDTH HEIGHT"
// of the grabbed image in device pixels, then its pixels row by row as
// red, green, blue and alpha bytes.  Bad input ends the program with
// status 1 and a message.

#include <QApplication>
#include <QImage>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "model/puzzle_state.h"
#include "tests/ui/picture_of.h"
#include "ui/plot_area.h"

namespace {

bool ReadFloat(std::istream& in, float& value)
{
    std::string word;
    if (!(in >> word)) return false;
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        std::cerr << "plot_grab: not the 8 hexadecimal digits of a float: '" << word << "'\n";
        std::exit(1);
    }
    value = std::bit_cast<float>(static_cast<std::uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !(std::strtod(argv[1], nullptr) > 0.0)) {
        std::cerr << "usage: plot_grab SCALE < states\n";
        return 2;
    }
    // The scale is the screen's, as a desktop set to that scale gives it.
    qputenv("QT_SCALE_FACTOR", argv[1]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::string word;
    while (std::cin >> word) {
        kymora::PuzzleState state;
        state.waveCount = static_cast<std::int16_t>(std::atoi(word.c_str()));
        if (state.waveCount < 1 || state.waveCount > kymora::kMaxWaves) {
            std::cerr << "plot_grab: waveCount must be 1 to 6, not '" << word << "'\n";
            return 1;
        }
        bool whole = static_cast<bool>(std::cin >> word);
        state.highFidelity = word == "1";
        for (std::size_t i = 0; i < kymora::kMaxWaves; ++i) whole = whole && ReadFloat(std::cin, state.solution[i]);
        for (std::size_t i = 0; i < kymora::kMaxWaves; ++i) {
            whole = whole && ReadFloat(std::cin, state.periodSetting[i]);
        }
        if (!whole) {
            std::cerr << "plot_grab: a state needs 14 words\n";
            return 1;
        }

        kymora::PlotArea plot(kymora::PictureOf(state), nullptr);
        plot.resize(kymora::kPlotWidth, kymora::kPlotHeight);
        const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        std::cout << image.width() << ' ' << image.height() << '\n';
        for (int y = 0; y < image.height(); ++y) {
            std::cout.write(reinterpret_cast<const char*>(image.constScanLine(y)),
                            static_cast<std::streamsize>(image.width()) * 4);
        }
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
