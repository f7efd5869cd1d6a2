#include "VazadarContracts/Topics/TopicDefinition.hpp"

#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

TopicDefinition TopicDefinition::all() {
    return TopicDefinition{"all", TopicGrouping::none, "all", TopicCopy::localized("topics.all"), VazadarColor{156, 143, 128}, 0};
}

void hashInto(Hasher& h, const TopicDefinition& d) {
    h.combineAll(d.id, toString(d.grouping), d.selector, d.name, d.color, d.rank);
}

JSON toJSON(const TopicDefinition& d) {
    return JSONObjectOut()
        .put("id", d.id)
        .put("grouping", d.grouping)
        .put("selector", d.selector)
        .put("name", d.name)
        .put("color", d.color)
        .put("rank", d.rank)
        .take();
}

DecodeResult<TopicDefinition> fromJSON(const JSONIn& in, JSONTag<TopicDefinition>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Dictionary"));
    auto id = in.decode<std::string>("id");
    if (!id) return std::unexpected(id.error());
    auto grouping = in.decode<TopicGrouping>("grouping");
    if (!grouping) return std::unexpected(grouping.error());
    auto selector = in.decode<std::string>("selector");
    if (!selector) return std::unexpected(selector.error());
    auto name = in.decode<std::string>("name");
    if (!name) return std::unexpected(name.error());
    auto color = in.decode<VazadarColor>("color");
    if (!color) return std::unexpected(color.error());
    auto rank = in.decode<int64_t>("rank");
    if (!rank) return std::unexpected(rank.error());
    return TopicDefinition{std::move(*id), *grouping, std::move(*selector), std::move(*name), *color, *rank};
}

}  // namespace vazadar
