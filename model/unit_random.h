#pragma once

#include <cstdint>
#include <random>

namespace kymora {

// Uniform single-precision values in [0, 1), never 1 itself.
class UnitRandom {
public:
    void Seed(std::uint32_t seed);
    void SeedFromClock();

    // One of the 2^24 evenly spaced values k / 2^24, k = 0 .. 2^24 - 1:
    // every one of them is a float, so the result can never round up to 1.
    float Next();

private:
    std::mt19937 engine_{5489u};
};

}  // namespace kymora
