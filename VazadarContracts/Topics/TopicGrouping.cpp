#include "VazadarContracts/Topics/TopicGrouping.hpp"

#include <array>

#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

std::string_view toString(TopicGrouping grouping) {
    switch (grouping) {
        case TopicGrouping::none: return "none";
        case TopicGrouping::agent: return "agent";
        case TopicGrouping::project: return "project";
        case TopicGrouping::host: return "host";
    }
    return "none";
}

template <>
std::optional<TopicGrouping> fromString<TopicGrouping>(std::string_view raw) {
    for (TopicGrouping g : allTopicGroupings())
        if (toString(g) == raw) return g;
    return std::nullopt;
}

std::span<const TopicGrouping> allTopicGroupings() {
    static constexpr std::array<TopicGrouping, 4> all{TopicGrouping::none, TopicGrouping::agent, TopicGrouping::project,
                                                      TopicGrouping::host};
    return all;
}

std::string title(TopicGrouping grouping) { return TopicCopy::localized("topics.group." + std::string(toString(grouping))); }

std::string title(TopicOrderPolicy order) { return TopicCopy::localized("topics.order." + std::string(toString(order))); }

std::string_view toString(TopicOrderPolicy order) {
    switch (order) {
        case TopicOrderPolicy::fixed: return "fixed";
        case TopicOrderPolicy::waitingFirst: return "waitingFirst";
    }
    return "fixed";
}

template <>
std::optional<TopicOrderPolicy> fromString<TopicOrderPolicy>(std::string_view raw) {
    for (TopicOrderPolicy o : allTopicOrderPolicies())
        if (toString(o) == raw) return o;
    return std::nullopt;
}

std::span<const TopicOrderPolicy> allTopicOrderPolicies() {
    static constexpr std::array<TopicOrderPolicy, 2> all{TopicOrderPolicy::fixed, TopicOrderPolicy::waitingFirst};
    return all;
}

namespace {
template <class E>
DecodeResult<E> decodeRaw(const JSONIn& in, const char* typeName) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    if (auto v = fromString<E>(*s)) return *v;
    return std::unexpected(in.corrupted(std::string("Cannot initialize ") + typeName + " from invalid String value " + *s));
}
}  // namespace

JSON toJSON(TopicGrouping grouping) { return JSON(std::string(toString(grouping))); }
DecodeResult<TopicGrouping> fromJSON(const JSONIn& in, JSONTag<TopicGrouping>) {
    return decodeRaw<TopicGrouping>(in, "TopicGrouping");
}
JSON toJSON(TopicOrderPolicy order) { return JSON(std::string(toString(order))); }
DecodeResult<TopicOrderPolicy> fromJSON(const JSONIn& in, JSONTag<TopicOrderPolicy>) {
    return decodeRaw<TopicOrderPolicy>(in, "TopicOrderPolicy");
}

}  // namespace vazadar
