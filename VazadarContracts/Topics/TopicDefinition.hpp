#pragma once
// The value that names one topic.
#include <cstdint>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"
#include "VazadarContracts/Palette/VazadarColor.hpp"

namespace vazadar {

struct TopicDefinition {
    // "all", or the grouping's raw value, ":" and a key ("agent:codex", "project:none").
    std::string id;
    TopicGrouping grouping = TopicGrouping::none;
    // Selects member sessions under the grouping; "all" for the catch-all topic.
    std::string selector;
    std::string name;
    VazadarColor color;
    int64_t rank = 0;

    // The catch-all topic, named in the language of the moment.
    static TopicDefinition all();

    bool operator==(const TopicDefinition&) const = default;
};

void hashInto(Hasher& h, const TopicDefinition& d);

// {"id", "grouping", "selector", "name", "color": {"r","g","b"}, "rank"}, all required.
JSON toJSON(const TopicDefinition& d);
DecodeResult<TopicDefinition> fromJSON(const JSONIn& in, JSONTag<TopicDefinition>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicDefinition);
