#pragma once
// The key a model is counted under in a day: a built-in agent kind and a normalised model name.
#include <compare>
#include <string>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct ModelKey {
    std::string agent;
    std::string model;

    bool operator==(const ModelKey&) const = default;
    // By agent, then model, in code point order.
    std::strong_ordering operator<=>(const ModelKey&) const = default;
};

JSON toJSON(const ModelKey& key);
DecodeResult<ModelKey> fromJSON(const JSONIn& in, JSONTag<ModelKey>);

}  // namespace vazadar
