#pragma once
// How sessions are grouped into topics, and the order of topics in the picker.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class TopicGrouping { none, agent, project, host };

std::string_view toString(TopicGrouping grouping);
template <>
std::optional<TopicGrouping> fromString<TopicGrouping>(std::string_view raw);
std::span<const TopicGrouping> allTopicGroupings();
// The localised title: the text of "topics.group." + raw value.
std::string title(TopicGrouping grouping);

enum class TopicOrderPolicy { fixed, waitingFirst };

std::string_view toString(TopicOrderPolicy order);
template <>
std::optional<TopicOrderPolicy> fromString<TopicOrderPolicy>(std::string_view raw);
std::span<const TopicOrderPolicy> allTopicOrderPolicies();
// The localised title: the text of "topics.order." + raw value.
std::string title(TopicOrderPolicy order);

// JSON: the raw value; any other string fails.
JSON toJSON(TopicGrouping grouping);
DecodeResult<TopicGrouping> fromJSON(const JSONIn& in, JSONTag<TopicGrouping>);
JSON toJSON(TopicOrderPolicy order);
DecodeResult<TopicOrderPolicy> fromJSON(const JSONIn& in, JSONTag<TopicOrderPolicy>);

}  // namespace vazadar
