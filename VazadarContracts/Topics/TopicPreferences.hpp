#pragma once
// The user's choice of topic grouping, order and starting topic, stored as one JSON document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Topics/TopicDefinition.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"

namespace vazadar {

class PreferencesStore;

struct TopicPreferences {
    int64_t version = 1;
    TopicGrouping groupBy = TopicGrouping::none;
    TopicOrderPolicy order = TopicOrderPolicy::fixed;
    std::string startingTopicID = "all";
    std::optional<TopicDefinition> startingDefinition;

    static constexpr std::string_view defaultsKey = "vazadar.app.topicPreferences";
    static constexpr size_t maximumDocumentBytes = 8192;
    static constexpr size_t maximumStartingTopicIDBytes = 256;
    static constexpr size_t maximumSelectorBytes = 4096;
    static constexpr size_t maximumNameBytes = 512;

    TopicPreferences() = default;
    TopicPreferences(TopicGrouping groupBy, TopicOrderPolicy order, std::string startingTopicID)
        : groupBy(groupBy), order(order), startingTopicID(std::move(startingTopicID)) {}

    // Never fails: a missing, oversized, undecodable or invalid document gives the defaults.
    static TopicPreferences load(const PreferencesStore& store);
    // Stores the document when the preferences are valid and it fits; false otherwise.
    bool save(PreferencesStore& store) const;
    bool isValid() const;

    bool operator==(const TopicPreferences&) const = default;
};

void hashInto(Hasher& h, const TopicPreferences& p);

JSON toJSON(const TopicPreferences& p);
DecodeResult<TopicPreferences> fromJSON(const JSONIn& in, JSONTag<TopicPreferences>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::TopicPreferences);
