#include "VazadarTelemetry/Aggregates/IdentifierSet.hpp"

#include <vector>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

void insertIdentifier(IdentifierSet& set, const AnonymousIDCharacters& id) {
    const std::string_view text(id.data(), id.size());
    auto at = set.lower_bound(text);
    if (at == set.end() || *at != text) set.emplace_hint(at, text);
}

JSON identifierArray(const IdentifierSet& identifiers) {
    JSON out = JSON::array();
    for (const auto& id : identifiers) out.push_back(id);
    return out;
}

DecodeResult<IdentifierSet> decodeIdentifierSet(const JSONIn& in, std::string_view key) {
    auto list = in.decode<std::vector<std::string>>(key);
    if (!list) return std::unexpected(list.error());
    return IdentifierSet(std::make_move_iterator(list->begin()), std::make_move_iterator(list->end()));
}

}  // namespace vazadar
