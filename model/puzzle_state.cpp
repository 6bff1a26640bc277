#include "model/puzzle_state.h"

#include <cmath>
#include <utility>

namespace kymora {
namespace {

// The high-fidelity steps are deliberately not 0.1: tenths are not exact in
// single precision, and these land just above the neighbouring tenth, which
// the cut to tenths then finds.  They are the decimals 0.11 and 0.09 in
// double precision, added to the setting in double: their float neighbours
// are a little smaller and leave a typed 0.29 just short of 0.4.
constexpr double kFineStepUp = 0.11;
constexpr double kFineStepDown = 0.09;

// Rounds a double result to single precision.  Values beyond the float range
// become infinities (IEEE conversion), which typed settings can reach.
float ToSingle(double value) { return static_cast<float>(value); }

// floor(s * 10) / 10 in double precision, stored in single precision.
float CutToTenths(float s) { return ToSingle(std::floor(static_cast<double>(s) * 10.0) / 10.0); }

// A draw outside [0, 1) from a faulty source must not yield a period
// outside 1 to 15.
double IntoUnitRange(double r)
{
    if (!(r >= 0.0)) return 0.0;  // negative or NaN
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

}  // namespace

void PuzzleState::SeedGenerator() { random_.SeedFromClock(); }

void PuzzleState::NewGame()
{
    NewGame([this] { return random_.Next(); });
}

void PuzzleState::NewGame(const std::function<float()>& draw)
{
    for (int i = 0; i < waveCount; ++i) {
        const double r = IntoUnitRange(static_cast<double>(draw()));
        const double k = std::floor(r * (highFidelity ? 150.0 : 15.0)) + 1.0;
        solution[static_cast<std::size_t>(i)] = highFidelity ? ToSingle(k / 10.0) : ToSingle(k);
        periodSetting[static_cast<std::size_t>(i)] = 0.0f;
    }
    // Exchange sort, largest first; equal values are never swapped.
    for (int i = 0; i + 1 < waveCount; ++i) {
        for (int j = i + 1; j < waveCount; ++j) {
            auto& a = solution[static_cast<std::size_t>(i)];
            auto& b = solution[static_cast<std::size_t>(j)];
            if (a < b) std::swap(a, b);
        }
    }
}

float PuzzleState::StepUp(int i)
{
    float& setting = periodSetting.at(static_cast<std::size_t>(i));
    const double step = highFidelity ? kFineStepUp : 1.0;
    float s = ToSingle(static_cast<double>(setting) + step);
    if (s > 15.0f) s = 0.0f;
    setting = CutToTenths(s);
    return setting;
}

float PuzzleState::StepDown(int i)
{
    float& setting = periodSetting.at(static_cast<std::size_t>(i));
    const double step = highFidelity ? kFineStepDown : 1.0;
    float s = ToSingle(static_cast<double>(setting) - step);
    if (s < 0.0f) s = 15.0f;
    setting = CutToTenths(s);
    return setting;
}

bool PuzzleState::ApplyTypedSetting(int i, float v)
{
    float& setting = periodSetting.at(static_cast<std::size_t>(i));
    // Typed text never reads as NaN; should one arrive all the same, it
    // counts as "no number", like any other text without one.
    if (std::isnan(v)) v = 0.0f;
    if (v == setting) return false;
    setting = v;
    return true;
}

std::int16_t PuzzleState::AddWave()
{
    if (waveCount < kMaxWaves) ++waveCount;
    return waveCount;
}

std::int16_t PuzzleState::RemoveWave()
{
    if (waveCount > 1) --waveCount;
    return waveCount;
}

bool PuzzleState::ToggleFidelity()
{
    highFidelity = !highFidelity;
    return highFidelity;
}

}  // namespace kymora
