#include "VazadarContracts/Topics/TopicCopy.hpp"

#include "VazadarPlatform/System/LocalizedStrings.hpp"

namespace vazadar {

const std::map<std::string, std::string, std::less<>>& TopicCopy::fallbacks() {
    static const std::map<std::string, std::string, std::less<>> table{
        {"topics.title", "Topics"},
        {"topics.groupBy", "Group by"},
        {"topics.group.none", "None"},
        {"topics.group.agent", "Agent"},
        {"topics.group.project", "Project"},
        {"topics.group.host", "Host"},
        {"topics.all", "All"},
        {"topics.local", "This computer"},
        {"topics.noProject", "No project"},
        {"topics.groupCaption",
         "Hold the hub to switch topics. All shows every session, pages stay inside the topic, and the hub still shows "
         "sessions waiting in other topics."},
        {"topics.start", "Start in"},
        {"topics.order", "Topic order"},
        {"topics.order.fixed", "Fixed"},
        {"topics.order.waitingFirst", "Waiting first"},
        {"topics.orderCaption",
         "Waiting first puts topics with waiting sessions first each time you open the picker. Keys don't move while "
         "it's open."},
        {"topics.back", "Back"},
        {"topics.waiting", "{n} waiting"},
        {"topics.working", "{n} working"},
        {"topics.overflow", "99+"},
        {"topics.selected", "selected"},
        {"topics.remote", "remote"},
        {"topics.accessibility", "{topic}, {w} waiting, {b} working"},
        {"topics.previous", "Previous topics"},
        {"topics.next", "Next topics"},
        {"topics.backAccessibility", "Back to sessions"},
        {"topics.holdHint", "Hold to choose a topic"},
        {"topics.destination", "in {topic}"},
        {"topics.empty", "No sessions in {topic}"},
        {"topics.emptyShort", "{topic}: empty"},
    };
    return table;
}

std::string replacingOccurrences(std::string text, std::string_view placeholder, std::string_view replacement) {
    if (placeholder.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(placeholder, pos)) != std::string::npos) {
        text.replace(pos, placeholder.size(), replacement);
        pos += replacement.size();
    }
    return text;
}

std::string TopicCopy::localized(std::string_view key) {
    const auto& table = fallbacks();
    auto it = table.find(key);
    std::string_view fallback = it != table.end() ? std::string_view(it->second) : key;
    return localizedString("Topics", key, fallback);
}

std::string TopicCopy::localized(std::string_view key, int64_t count) {
    std::string countText = count < 100 ? std::to_string(count) : localized("topics.overflow");
    return replacingOccurrences(localized(key), "{n}", countText);
}

std::string TopicCopy::localized(std::string_view key, const std::map<std::string, std::string>& values) {
    std::string text = localized(key);
    for (const auto& [name, value] : values) text = replacingOccurrences(std::move(text), "{" + name + "}", value);
    return text;
}

}  // namespace vazadar
