#pragma once
// The topic preferences each control of the Keypad page produces from the stored ones.
#include <string>

#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"

namespace vazadar {

struct TopicPreferenceEdits {
    TopicPreferenceEdits() = delete;

    // A new grouping starts in "all" without a frozen topic.
    static TopicPreferences grouping(TopicPreferences stored, TopicGrouping grouping);
    // A start topic the catalog holds keeps a copy of its definition; "all" or an unknown id none.
    static TopicPreferences start(TopicPreferences stored, const std::string& topicID, const TopicCatalog& catalog);
    static TopicPreferences order(TopicPreferences stored, TopicOrderPolicy order);
};

}  // namespace vazadar
