#include "Vazadar/VazadarApp/Settings/TopicPreferenceEdits.hpp"

namespace vazadar {

TopicPreferences TopicPreferenceEdits::grouping(TopicPreferences stored, TopicGrouping grouping) {
    stored.groupBy = grouping;
    stored.startingTopicID = "all";
    stored.startingDefinition.reset();
    return stored;
}

TopicPreferences TopicPreferenceEdits::start(TopicPreferences stored, const std::string& topicID,
                                             const TopicCatalog& catalog) {
    stored.startingTopicID = topicID;
    stored.startingDefinition.reset();
    if (topicID != "all")
        if (auto topic = catalog.topic(topicID)) stored.startingDefinition = topic->definition;
    return stored;
}

TopicPreferences TopicPreferenceEdits::order(TopicPreferences stored, TopicOrderPolicy order) {
    stored.order = order;
    return stored;
}

}  // namespace vazadar
