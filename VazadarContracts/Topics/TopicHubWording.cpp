#include "VazadarContracts/Topics/TopicHubWording.hpp"

#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

TopicHubWording::TopicHubWording(const HubSummary& summary, bool shortForm) {
    const int64_t waiting = summary.waitingCount();
    if (summary.activeTopicEmpty && waiting == 0 && summary.activeTopicName) {
        headline = TopicCopy::localized(shortForm ? "topics.emptyShort" : "topics.empty", {{"topic", *summary.activeTopicName}});
        empty = true;
    } else {
        headline = TopicCopy::localized("topics.waiting", waiting);
        empty = false;
    }

    if (summary.globalTarget) session = summary.globalTarget->displayName;
    else if (summary.waitingTarget) session = summary.waitingTarget->name;

    if (summary.globalTarget && summary.activeTopicID != summary.globalTarget->destinationTopicID) {
        destination = TopicCopy::localized("topics.destination", {{"topic", summary.globalTarget->destinationTopicName}});
    }
}

}  // namespace vazadar
