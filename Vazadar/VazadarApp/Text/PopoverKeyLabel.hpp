#pragma once
// The text label of one key as the popover shows it: title, detail line, the session it
// stands for, whether it may be tapped, and its spoken text. Detail tiles start from it too.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct PopoverKeyLabel {
    std::string title;
    std::string detail;  // may hold several lines
    std::optional<SessionSnapshot> session;
    std::optional<HubSummary> hub;
    std::optional<std::string> topicAccessibility;
    bool tapEnabled = true;

    // `hasEmptyKeyAction`: the user set a link that empty keys open (only the squares pass true).
    static PopoverKeyLabel make(const KeyContent& content, bool hasEmptyKeyAction = false);
    // The activity word of a session activity.
    static std::string_view activityTitle(SessionActivity activity);

    // The spoken text; a hub label's lines are "Hub", the counts, then one per agent.
    std::string accessibilityText() const;
    // The hub text, lines separated by line feeds.
    std::string hubText() const { return accessibilityText(); }

    bool operator==(const PopoverKeyLabel&) const = default;
};

}  // namespace vazadar
