#pragma once
// The Keypad settings page's menus and lists: the options of each menu with their titles, the
// topics it lists and when the phone card shows.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Palette/VazadarColor.hpp"
#include "VazadarContracts/Topics/TopicCatalog.hpp"

namespace vazadar {

struct KeypadPageRules {
    KeypadPageRules() = delete;

    using NumberOption = std::pair<int64_t, std::string>;
    using TextOption = std::pair<std::string, std::string>;

    struct TopicLine {
        std::string id;
        std::string name;
        VazadarColor color;
        int64_t members = 0;
        bool operator==(const TopicLine&) const = default;
    };

    // The recent-sessions choices around the stored minutes, in ascending order.
    static std::vector<NumberOption> recencyOptions(int64_t stored);
    // "30 min", "90 min", "1 hour", "2 hours".
    static std::string recencyTitle(int64_t minutes);
    static std::vector<NumberOption> idleDimOptions();
    static std::vector<TextOption> pressActionOptions();
    static std::vector<TextOption> lockedModeOptions();
    // Raw value and title of every grouping and order, in declaration order.
    static std::vector<TextOption> groupingOptions();
    static std::vector<TextOption> orderOptions();
    // One option per topic of the catalog: its id and name.
    static std::vector<TextOption> startOptions(const TopicCatalog& catalog);
    // Topics with members, and empty ones while referenced (active or starting), in catalog order.
    static std::vector<TopicLine> topicLines(const TopicCatalog& catalog, const std::set<std::string>& referenced);
    // Forced on or off, else while the account service is offered.
    static bool phoneCardShown(std::optional<bool> forced, bool accountAvailable);
};

}  // namespace vazadar
