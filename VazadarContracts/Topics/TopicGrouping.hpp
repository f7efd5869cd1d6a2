#pragma once
// How sessions are grouped into topics, and the order of topics in the picker.
#include <span>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class TopicGrouping { none, agent, project, host };

template <>
struct RawValueNames<TopicGrouping> {
    static constexpr std::string_view typeName = "TopicGrouping";
    static constexpr RawValueTable<TopicGrouping, 4> table{{
        {TopicGrouping::none, "none"},
        {TopicGrouping::agent, "agent"},
        {TopicGrouping::project, "project"},
        {TopicGrouping::host, "host"},
    }};
};

std::span<const TopicGrouping> allTopicGroupings();
// The localised title: the text of "topics.group." + raw value.
std::string title(TopicGrouping grouping);

enum class TopicOrderPolicy { fixed, waitingFirst };

template <>
struct RawValueNames<TopicOrderPolicy> {
    static constexpr std::string_view typeName = "TopicOrderPolicy";
    static constexpr RawValueTable<TopicOrderPolicy, 2> table{{
        {TopicOrderPolicy::fixed, "fixed"},
        {TopicOrderPolicy::waitingFirst, "waitingFirst"},
    }};
};

std::span<const TopicOrderPolicy> allTopicOrderPolicies();
// The localised title: the text of "topics.order." + raw value.
std::string title(TopicOrderPolicy order);

}  // namespace vazadar
