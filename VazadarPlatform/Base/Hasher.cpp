#include "VazadarPlatform/Base/Hasher.hpp"

#include <sys/random.h>

#include <cmath>
#include <mutex>

namespace vazadar {
namespace {

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t x) {
    // splitmix64 finaliser
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

}  // namespace

uint64_t Hasher::processSeed() {
    static const uint64_t seed = [] {
        uint64_t s = 0;
        if (getrandom(&s, sizeof s, 0) != static_cast<ssize_t>(sizeof s)) s = 0x5A17C0DEull;
        return s;
    }();
    return seed;
}

Hasher::Hasher() : Hasher(processSeed()) {}

Hasher::Hasher(uint64_t seed) : seed_(seed), state_(mix(seed ^ kMul)) {}

void Hasher::combineWord(uint64_t word) {
    state_ = mix(state_ ^ (word + kMul + (state_ << 6) + (state_ >> 2)));
    ++count_;
}

void Hasher::combineBytes(const void* data, size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    while (size >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        combineWord(w);
        p += 8;
        size -= 8;
    }
    if (size) {
        uint64_t w = 0;
        std::memcpy(&w, p, size);
        combineWord(w ^ (static_cast<uint64_t>(size) << 56));
    }
}

void Hasher::combine(double value) {
    if (value == 0) value = 0.0;  // -0 hashes as 0
    if (std::isnan(value)) value = std::numeric_limits<double>::quiet_NaN();
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    combineWord(bits);
}

void Hasher::combine(std::string_view text) {
    combineWord(text.size());
    combineBytes(text.data(), text.size());
}

uint64_t Hasher::finalize() const { return mix(state_ ^ count_); }

}  // namespace vazadar
