#pragma once
// A set of anonymous identifiers. The stored form is a JSON array of strings; duplicates
// collapse on reading.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarTelemetry/Aggregates/AnonymousID.hpp"

namespace vazadar {

// Ordered, with lookups by string view.
using IdentifierSet = std::set<std::string, std::less<>>;

// Adds `id` unless present; a present one costs no allocation.
void insertIdentifier(IdentifierSet& set, const AnonymousIDCharacters& id);

JSON identifierArray(const IdentifierSet& identifiers);
// The required member `key` of `in` as a set.
DecodeResult<IdentifierSet> decodeIdentifierSet(const JSONIn& in, std::string_view key);

}  // namespace vazadar
