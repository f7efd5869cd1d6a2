#pragma once
// The notices under an agent's detail page: callouts and the settings rows that belong with
// them, chosen from the pane, the page model and the refresher's cached Kimi probe. Also the
// hook test command and the page's privacy sentence.
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"

namespace vazadar {

struct AgentNotices {
    enum class Button { none, copyTestCommand, openCodex, allow };
    struct Callout {
        std::string symbol{};
        bool highlighted = false;
        std::string title{};
        std::string text{};
        std::vector<std::string> steps{};
        std::optional<std::string> footer{};
        Button button = Button::none;
        std::string buttonTitle{};
        bool buttonEnabled = true;
        bool operator==(const Callout&) const = default;
    };
    // A notice is a callout or one of the rows that stand with the notices.
    enum class Kind { callout, backgroundSessions, zcodeKeys, kimiKeys };
    struct Notice {
        Kind kind = Kind::callout;
        std::optional<Callout> callout;
        bool operator==(const Notice&) const = default;
    };

    static std::vector<Notice> make(const AgentPaneModel& pane, const AgentsModel& model, Date now = Date::now());
    // One line for a shell: posts a harmless event with the Claude Code plugin's own curl config
    // and prints the HTTP status.
    static std::string hookTestCommand();
    // The first four session titles joined by "  ·  ".
    static std::string sessionFooter(const std::vector<SessionSnapshot>& sessions);
    static std::string privacyNote(const AgentPaneModel& pane);
};

}  // namespace vazadar
