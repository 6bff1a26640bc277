/*
 * Draws floats in [0, 1) from a Mersenne Twister, whose seed can be set directly or taken from the
 * clock.
 */
#include "model/unit_random.h"

#include <chrono>

namespace kymora {

void UnitRandom::Seed(std::uint32_t seed) { engine_.seed(seed); }

void UnitRandom::SeedFromClock()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto wide = static_cast<std::uint64_t>(ticks);
    // XOR-ing in the high half lets all 64 bits affect the seed.
    Seed(static_cast<std::uint32_t>(wide ^ (wide >> 32)));
}

float UnitRandom::Next()
{
    const auto bits = static_cast<std::uint32_t>(engine_() >> 8);  // 24 random bits
    return static_cast<float>(bits) * 0x1p-24f;
}

}  // namespace kymora
