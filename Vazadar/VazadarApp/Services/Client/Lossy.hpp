#pragma once
// Lenient list elements: an element that does not decode becomes one without a value, so one
// bad entry costs only itself.
#include <optional>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

template <class T>
struct Lossy {
    std::optional<T> value;

    static Lossy decode(const JSONValue& json) { return Lossy{T::decode(json)}; }

    // The values of the elements of `array` that decode, in order; nothing when it is not an array.
    static std::optional<std::vector<T>> values(const JSONValue* array) {
        const auto* elements = array ? array->arrayValue() : nullptr;
        if (!elements) return std::nullopt;
        std::vector<T> kept;
        for (const auto& element : *elements) {
            if (auto lossy = decode(element); lossy.value) kept.push_back(std::move(*lossy.value));
        }
        return kept;
    }

    bool operator==(const Lossy&) const = default;
};

}  // namespace vazadar
