#pragma once
// Names the Antigravity conversation a key press should bring forward, and what became of the
// attempt.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

struct AntigravityConversationRoute {
    std::string cascadeID;

    // Only for the agent "antigravity" and a hyphenated UUID session id (letter case kept).
    static std::optional<AntigravityConversationRoute> make(const AgentKind& agent, std::string_view sessionID);
    // "/c/<cascade id>"; every comparison with what the app shows uses it.
    std::string path() const { return "/c/" + cascadeID; }
    bool operator==(const AntigravityConversationRoute&) const = default;
};

enum class AntigravityFocusOutcome { selected, notRunning, noDevTools, notTrusted, noWindow, notFound, rejected, failed, timedOut };

std::string_view toString(AntigravityFocusOutcome outcome);
std::optional<AntigravityFocusOutcome> antigravityFocusOutcomeFromString(std::string_view text);

}  // namespace vazadar
