#pragma once
// What a Kimi Code session's wire log says: the fold of "agents/main/wire.jsonl" from its
// first line to its last complete line.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct KimiCodeResponse {
    SessionActivity activity = SessionActivity::starting;
    std::optional<std::string> messageText;
    std::optional<std::string> messageID;
    std::optional<std::string> toolLabel;
    std::optional<ToolKind> toolKind;
    std::optional<Date> lastEventAt;
    std::optional<Date> bookkeepingAt;
    std::optional<Date> textChangedAt;
    bool turnOpen = false;
    bool hadActivity = false;

    bool operator==(const KimiCodeResponse&) const = default;

    static constexpr size_t inputLimit = 2 * 1024 * 1024;
    static constexpr size_t lineLimit = 0x20000;
    static constexpr size_t textLimit = 2048;

    // Nothing for an invalid session id; the offline response for input over 2 MiB, a line
    // that is not JSON or a step event at top level.
    static std::optional<KimiCodeResponse> parse(std::string_view wire, std::string_view sessionID);
};

// "completed", "cancelled", "error" or nothing, from a turn-end reason in any letter case.
std::optional<std::string> normalizedTurnOutcome(std::optional<std::string_view> reason);

// Milliseconds since 1970 as a time, when finite and within 0 ... 9e15.
std::optional<Date> kimiMillisecondsDate(double milliseconds);

}  // namespace vazadar
