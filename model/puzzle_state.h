#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "model/unit_random.h"

namespace kymora {

inline constexpr int kMaxWaves = 6;

// The whole game: how many waves are in play, their hidden periods, the
// player's settings and the fidelity mode, with every rule that changes them.
//
// Every value NewGame, StepUp and StepDown store is the float nearest a whole
// number of tenths, so a setting stepped to a tenth compares exactly equal to
// a hidden period of the same tenth.  Typed settings are stored as typed.
struct PuzzleState {
    // Entries at index waveCount and above take no part in anything; they
    // keep what they last held.  Index 6 is never used.
    std::int16_t waveCount = 3;
    std::array<float, 7> solution{};
    std::array<float, 7> periodSetting{};
    bool highFidelity = false;

    // Seeds the generator that NewGame draws from with the clock.
    void SeedGenerator();

    // Draws one value per wave from the generator, sorts the hidden periods
    // from largest to smallest and sets the settings in use to 0.
    void NewGame();
    // The same with draws from `draw`, which must yield values in [0, 1).
    void NewGame(const std::function<float()>& draw);

    // One step up or down for wave i (0 to 5), wrapping past 15 and below 0
    // and cut to tenths.  Return the new setting.
    float StepUp(int i);
    float StepDown(int i);

    // Stores a typed value unchanged (no range, no wrap, no cut to tenths).
    // Returns whether the setting changed.
    bool ApplyTypedSetting(int i, float v);

    // Change only their own field; the caller starts a new game afterwards.
    // AddWave is not offered at 6 waves nor RemoveWave at 1; both hold the
    // count within 1 to 6 all the same.
    std::int16_t AddWave();
    std::int16_t RemoveWave();
    bool ToggleFidelity();

private:
    UnitRandom random_;
};

}  // namespace kymora
