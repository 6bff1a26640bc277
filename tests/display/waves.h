#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "model/puzzle_state.h"

namespace kymora {

// A state with the given hidden periods and settings, one wave per period.
inline PuzzleState Waves(std::initializer_list<float> hidden, std::initializer_list<float> settings)
{
    PuzzleState state;
    state.waveCount = static_cast<std::int16_t>(hidden.size());
    std::copy(hidden.begin(), hidden.end(), state.solution.begin());
    std::copy(settings.begin(), settings.end(), state.periodSetting.begin());
    return state;
}

}  // namespace kymora
