#include "VazadarContracts/Topics/TopicGrouping.hpp"

#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

std::span<const TopicGrouping> allTopicGroupings() { return allCases<TopicGrouping>; }

std::string title(TopicGrouping grouping) { return TopicCopy::localized("topics.group." + std::string(toString(grouping))); }

std::string title(TopicOrderPolicy order) { return TopicCopy::localized("topics.order." + std::string(toString(order))); }

std::span<const TopicOrderPolicy> allTopicOrderPolicies() { return allCases<TopicOrderPolicy>; }

}  // namespace vazadar
