#pragma once
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

// A seeded streaming hasher. Types feed it exactly what their equality compares:
// define `void hashInto(Hasher&, const T&)` next to the type (found by ADL).
// Doubles feed -0.0 as 0.0; texts are length-prefixed; maps combine entries
// independently of their order. Hash values are never stored or sent.
class Hasher {
public:
    Hasher();  // seeded with the process seed
    explicit Hasher(uint64_t seed);

    static uint64_t processSeed();

    void combineBytes(const void* data, size_t size);
    void combineWord(uint64_t word);

    void combine(bool value) { combineWord(value ? 1 : 0); }
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    void combine(I value) {
        combineWord(static_cast<uint64_t>(value));
    }
    template <class E>
        requires std::is_enum_v<E>
    void combine(E value) {
        combineWord(static_cast<uint64_t>(static_cast<std::underlying_type_t<E>>(value)));
    }
    void combine(double value);
    void combine(float value) { combine(static_cast<double>(value)); }
    void combine(std::string_view text);
    void combine(const std::string& text) { combine(std::string_view(text)); }
    void combine(const char* text) { combine(std::string_view(text)); }
    void combine(Date date) { combine(date.secondsSinceReferenceDate); }

    template <class T>
    void combine(const std::optional<T>& value) {
        if (value) {
            combineWord(1);
            combine(*value);
        } else {
            combineWord(0);
        }
    }

    template <class T>
    void combine(const std::vector<T>& values) {
        combineWord(values.size());
        for (const auto& v : values) combine(v);
    }

    template <class K, class V, class C, class A>
    void combine(const std::map<K, V, C, A>& map) {
        combineUnorderedMap(map);
    }
    template <class K, class V, class H, class E, class A>
    void combine(const std::unordered_map<K, V, H, E, A>& map) {
        combineUnorderedMap(map);
    }

    template <class... Ts>
    void combine(const std::variant<Ts...>& value) {
        combineWord(value.index());
        std::visit([this](const auto& v) { combine(v); }, value);
    }

    // Any type with a hashInto overload (never a number, enum or text, which have their own).
    template <class T>
        requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
                 requires(Hasher& h, const T& v) { hashInto(h, v); })
    void combine(const T& value) {
        hashInto(*this, value);
    }

    template <class... Ts>
    void combineAll(const Ts&... values) {
        (combine(values), ...);
    }

    // Order-independent combination of element hashes (for maps and sets).
    template <class Map>
    void combineUnorderedMap(const Map& map) {
        uint64_t sum = 0;
        for (const auto& [k, v] : map) {
            Hasher entry(seed_);
            entry.combine(k);
            entry.combine(v);
            sum += entry.finalize();
        }
        combineWord(map.size());
        combineWord(sum);
    }

    uint64_t finalize() const;
    uint64_t seed() const { return seed_; }

private:
    uint64_t seed_;
    uint64_t state_;
    uint64_t count_ = 0;
};

template <class T>
uint64_t hashValue(const T& value) {
    Hasher h;
    h.combine(value);
    return h.finalize();
}

}  // namespace vazadar

// std::hash for a vazadar type with a hashInto overload.
#define VAZADAR_STD_HASH(Type)                                                               \
    template <>                                                                              \
    struct std::hash<Type> {                                                                 \
        size_t operator()(const Type& value) const noexcept {                                \
            return static_cast<size_t>(::vazadar::hashValue(value));                         \
        }                                                                                    \
    }
