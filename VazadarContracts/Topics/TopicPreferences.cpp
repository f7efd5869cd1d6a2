#include "VazadarContracts/Topics/TopicPreferences.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

bool TopicPreferences::isValid() const {
    if (version != 1) return false;
    if (startingTopicID.size() > maximumStartingTopicIDBytes) return false;
    if (startingDefinition) {
        const auto& d = *startingDefinition;
        if (d.id != startingTopicID || d.grouping != groupBy) return false;
        if (d.selector.size() > maximumSelectorBytes || d.name.size() > maximumNameBytes) return false;
    }
    if (startingTopicID == "all") return true;
    if (groupBy == TopicGrouping::none) return false;
    return startingTopicID.starts_with(std::string(toString(groupBy)) + ":");
}

TopicPreferences TopicPreferences::load(const PreferencesStore& store) {
    auto data = store.data(defaultsKey);
    if (!data || data->size() > maximumDocumentBytes) return TopicPreferences{};
    auto decoded = decodeJSON<TopicPreferences>(*data);
    if (!decoded || !decoded->isValid()) return TopicPreferences{};
    return std::move(*decoded);
}

bool TopicPreferences::save(PreferencesStore& store) const {
    if (!isValid()) return false;
    auto text = encodeJSON(toJSON(*this));
    if (!text || text->size() > maximumDocumentBytes) return false;
    return store.setData(defaultsKey, *text);
}

void hashInto(Hasher& h, const TopicPreferences& p) {
    h.combineAll(p.version, toString(p.groupBy), toString(p.order), p.startingTopicID, p.startingDefinition);
}

JSON toJSON(const TopicPreferences& p) {
    return JSONObjectOut()
        .put("version", p.version)
        .put("groupBy", p.groupBy)
        .put("order", p.order)
        .put("startingTopicID", p.startingTopicID)
        .putIfPresent("startingDefinition", p.startingDefinition)
        .take();
}

DecodeResult<TopicPreferences> fromJSON(const JSONIn& in, JSONTag<TopicPreferences>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Dictionary"));
    TopicPreferences p;
    auto version = in.decode<int64_t>("version");
    if (!version) return std::unexpected(version.error());
    auto groupBy = in.decode<TopicGrouping>("groupBy");
    if (!groupBy) return std::unexpected(groupBy.error());
    auto order = in.decode<TopicOrderPolicy>("order");
    if (!order) return std::unexpected(order.error());
    auto start = in.decode<std::string>("startingTopicID");
    if (!start) return std::unexpected(start.error());
    auto definition = in.decodeIfPresent<TopicDefinition>("startingDefinition");
    if (!definition) return std::unexpected(definition.error());
    p.version = *version;
    p.groupBy = *groupBy;
    p.order = *order;
    p.startingTopicID = std::move(*start);
    p.startingDefinition = std::move(*definition);
    return p;
}

}  // namespace vazadar
