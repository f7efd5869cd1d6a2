#include "VazadarContracts/Topics/TopicKey.hpp"

#include "VazadarContracts/Topics/TopicCopy.hpp"

namespace vazadar {

std::string TopicKey::title() const {
    std::string out;
    if (selected) out += "\u2713 ";
    if (topic.isAllRemote()) out += "\U0001F310 ";
    out += topic.definition.name;
    return out;
}

std::array<std::string, 2> TopicKey::countLines() const {
    return {TopicCopy::localized("topics.waiting", topic.waiting), TopicCopy::localized("topics.working", topic.working)};
}

std::string TopicKey::accessibilityLabel() const {
    std::string label = topic.definition.name;
    if (selected) label += ", " + TopicCopy::localized("topics.selected");
    if (topic.isAllRemote()) label += ", " + TopicCopy::localized("topics.remote");
    return TopicCopy::localized("topics.accessibility",
                                {{"topic", label}, {"w", std::to_string(topic.waiting)}, {"b", std::to_string(topic.working)}});
}

}  // namespace vazadar
