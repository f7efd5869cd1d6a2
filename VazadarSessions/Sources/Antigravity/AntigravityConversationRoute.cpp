#include "VazadarSessions/Sources/Antigravity/AntigravityConversationRoute.hpp"

#include <array>
#include <utility>

#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

constexpr std::array<std::pair<AntigravityFocusOutcome, std::string_view>, 9> outcomeNames{{
    {AntigravityFocusOutcome::selected, "selected"},
    {AntigravityFocusOutcome::notRunning, "notRunning"},
    {AntigravityFocusOutcome::noDevTools, "noDevTools"},
    {AntigravityFocusOutcome::notTrusted, "notTrusted"},
    {AntigravityFocusOutcome::noWindow, "noWindow"},
    {AntigravityFocusOutcome::notFound, "notFound"},
    {AntigravityFocusOutcome::rejected, "rejected"},
    {AntigravityFocusOutcome::failed, "failed"},
    {AntigravityFocusOutcome::timedOut, "timedOut"},
}};

}  // namespace

std::optional<AntigravityConversationRoute> AntigravityConversationRoute::make(const AgentKind& agent,
                                                                                std::string_view sessionID) {
    if (agent != AgentKind::antigravity || sessionID.size() != 36 || !isAntigravityUUID(sessionID)) return std::nullopt;
    return AntigravityConversationRoute{std::string(sessionID)};
}

std::string_view toString(AntigravityFocusOutcome outcome) {
    for (const auto& [value, name] : outcomeNames)
        if (value == outcome) return name;
    return "failed";
}

std::optional<AntigravityFocusOutcome> antigravityFocusOutcomeFromString(std::string_view text) {
    for (const auto& [value, name] : outcomeNames)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace vazadar
