#pragma once

// Shared helpers of the fuzz targets: a check that stops the run loudly
// whatever the build type (assert is gone under NDEBUG), and a reader that
// turns the fuzzer's bytes into the values a target needs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#define KYMORA_FUZZ_CHECK(condition, ...)                                              \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__,   \
                         #condition);                                                  \
            std::fprintf(stderr, __VA_ARGS__);                                         \
            std::fprintf(stderr, "\n");                                                \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

namespace kymora::fuzz {

// Reads from the front of the input; once it runs dry every read gives 0 or
// empty text, so a target never needs to check how much is left.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }

    std::uint8_t Byte()
    {
        return pos_ < size_ ? data_[pos_++] : std::uint8_t{0};
    }

    std::uint32_t Word()
    {
        std::uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w = (w << 8) | Byte();
        return w;
    }

    // Any float, NaNs and infinities included.
    float AnyFloat()
    {
        const std::uint32_t bits = Word();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // Text of up to 255 bytes, its length given by one byte.
    std::string_view Text()
    {
        const std::size_t wanted = Byte();
        const std::size_t n = wanted < size_ - pos_ ? wanted : size_ - pos_;
        const std::string_view text(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

inline std::uint32_t Bits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline std::uint64_t Bits(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

}  // namespace kymora::fuzz
