// The native trace, for checking what the web page draws: reads puzzle
// states from standard input and writes, for each, the 1002 numbers of
// ComputeTrace(state, W, H) in the order the web module's tracePoints()
// gives them: start.x, start.y, then x and y of the 500 points.
//
//   trace_dump [W H] < states
//
// W and H default to the plot's inside on the form.  A state is 14 words:
// waveCount, highFidelity (0 or 1), the six hidden periods and the six
// settings, each period as the bits of its float in 8 hexadecimal digits
// ("41200000" is 10), so that any float, infinities and NaN among them,
// goes in exactly.  One line comes out per state: the 1002 numbers, each as
// the bits of its float in the same form.  Bad input ends the program with
// status 1 and a message naming the word.

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "display/trace.h"
#include "flow/form_layout.h"
#include "model/puzzle_state.h"

namespace {

bool ReadFloat(std::istream& in, float& value)
{
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    const unsigned long bits = std::strtoul(word.c_str(), &end, 16);
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        std::cerr << "trace_dump: not the 8 hexadecimal digits of a float: '" << word << "'\n";
        std::exit(1);
    }
    value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return true;
}

void Write(float v, std::string& line)
{
    char text[12];
    std::snprintf(text, sizeof text, "%08" PRIx32, std::bit_cast<std::uint32_t>(v));
    line += text;
}

}  // namespace

int main(int argc, char** argv)
{
    float W = static_cast<float>(kymora::form_layout::kPlotInsideWidth);
    float H = static_cast<float>(kymora::form_layout::kPlotInsideHeight);
    if (argc == 3) {
        W = std::strtof(argv[1], nullptr);
        H = std::strtof(argv[2], nullptr);
    } else if (argc != 1) {
        std::cerr << "usage: trace_dump [W H] < states\n";
        return 2;
    }

    std::string word;
    while (std::cin >> word) {
        kymora::PuzzleState state;
        state.waveCount = static_cast<std::int16_t>(std::atoi(word.c_str()));
        if (state.waveCount < 1 || state.waveCount > kymora::kMaxWaves) {
            std::cerr << "trace_dump: waveCount must be 1 to 6, not '" << word << "'\n";
            return 1;
        }
        bool whole = static_cast<bool>(std::cin >> word);
        state.highFidelity = word == "1" || word == "true";
        for (int i = 0; i < kymora::kMaxWaves; ++i) whole = whole && ReadFloat(std::cin, state.solution[static_cast<std::size_t>(i)]);
        for (int i = 0; i < kymora::kMaxWaves; ++i) whole = whole && ReadFloat(std::cin, state.periodSetting[static_cast<std::size_t>(i)]);
        if (!whole) {
            std::cerr << "trace_dump: a state needs 14 words\n";
            return 1;
        }

        const kymora::Trace trace = kymora::ComputeTrace(state, W, H);
        std::string line;
        Write(trace.start.x, line);
        line += ' ';
        Write(trace.start.y, line);
        for (const kymora::TracePoint& p : trace.points) {
            line += ' ';
            Write(p.x, line);
            line += ' ';
            Write(p.y, line);
        }
        std::cout << line << '\n';
    }
    return std::cout ? 0 : 1;
}
