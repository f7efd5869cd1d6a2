#pragma once
// What focusing a session's terminal tab needs to know: the agent's process, or for a Codex
// session without one its session id, and the cmux workspace and panel holding it.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {

struct TerminalFocusRequest {
    std::optional<int32_t> pid{};
    std::optional<std::string> codexSessionID{};
    std::optional<std::string> cmuxWorkspaceID{};
    std::optional<std::string> cmuxPanelID{};
    bool operator==(const TerminalFocusRequest&) const = default;

    // Only local Claude Code and Codex sessions; nothing for any other.
    static std::optional<TerminalFocusRequest> fromSnapshot(const SessionSnapshot& snapshot);
};

}  // namespace vazadar
