#include "Vazadar/VazadarApp/Settings/KeypadPageRules.hpp"

#include <fmt/format.h>

#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarContracts/Topics/TopicGrouping.hpp"

namespace vazadar {

std::string KeypadPageRules::recencyTitle(int64_t minutes) {
    if (minutes < 60 || minutes % 60 != 0) return fmt::format("{} min", minutes);
    if (minutes == 60) return "1 hour";
    return fmt::format("{} hours", minutes / 60);
}

std::vector<KeypadPageRules::NumberOption> KeypadPageRules::recencyOptions(int64_t stored) {
    std::vector<NumberOption> options;
    for (int64_t minutes : AppPrefs::recencyChoices(stored)) options.emplace_back(minutes, recencyTitle(minutes));
    return options;
}

std::vector<KeypadPageRules::NumberOption> KeypadPageRules::idleDimOptions() {
    return {{5, "After 5 min"}, {10, "After 10 min"}, {30, "After 30 min"}, {0, "Never"}};
}

std::vector<KeypadPageRules::TextOption> KeypadPageRules::pressActionOptions() {
    return {{"openSession", "Open session"}, {"markRead", "Mark as read"}, {"nothing", "Do nothing"}};
}

std::vector<KeypadPageRules::TextOption> KeypadPageRules::lockedModeOptions() {
    return {{"all", "Show everything"}, {"orbs", "Orbs only"}, {"off", "Keys off"}};
}

std::vector<KeypadPageRules::TextOption> KeypadPageRules::groupingOptions() {
    std::vector<TextOption> options;
    for (auto grouping : allTopicGroupings()) options.emplace_back(std::string(toString(grouping)), title(grouping));
    return options;
}

std::vector<KeypadPageRules::TextOption> KeypadPageRules::orderOptions() {
    std::vector<TextOption> options;
    for (auto order : allTopicOrderPolicies()) options.emplace_back(std::string(toString(order)), title(order));
    return options;
}

std::vector<KeypadPageRules::TextOption> KeypadPageRules::startOptions(const TopicCatalog& catalog) {
    std::vector<TextOption> options;
    for (const auto& topic : catalog.topics) options.emplace_back(topic.definition.id, topic.definition.name);
    return options;
}

std::vector<KeypadPageRules::TopicLine> KeypadPageRules::topicLines(const TopicCatalog& catalog,
                                                                    const std::set<std::string>& referenced) {
    std::vector<TopicLine> lines;
    for (const auto& topic : catalog.topics) {
        if (topic.memberUIDs.empty() && !referenced.contains(topic.definition.id)) continue;
        lines.push_back({topic.definition.id, topic.definition.name, topic.definition.color, topic.memberCount()});
    }
    return lines;
}

bool KeypadPageRules::phoneCardShown(std::optional<bool> forced, bool accountAvailable) {
    return forced.value_or(accountAvailable);
}

}  // namespace vazadar
