#pragma once
// Topic grouping on a session feed: the published catalog and the navigation's changes.
#include <cstdint>
#include <set>
#include <string>

#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"

namespace vazadar {

class SessionTopicTracking {
public:
    virtual ~SessionTopicTracking() = default;

    virtual TopicCatalog topicCatalog() const = 0;
    virtual void applyTopicChange(TopicPreferences preferences, std::set<std::string> retainedTopicIDs) = 0;
    // The topic ids the navigation refers to; empty topics outside the set are let go.
    virtual void applyTopicPreference(std::set<std::string> topicIDs) = 0;
    // Pins or unpins a session at its slot inside one topic.
    virtual void applyTopicEdit(const std::string& sessionUID, const std::string& topicID, int64_t slot, bool pinned) = 0;
};

}  // namespace vazadar
