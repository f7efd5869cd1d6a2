#pragma once
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// Where the decision on a request raised inside the Codex desktop app goes.
struct CodexDesktopApprovalTarget {
    std::string threadID{};
    std::string hostID{};
    std::string identity{};

    bool operator==(const CodexDesktopApprovalTarget&) const = default;
};

// Where the decision on a request raised by a Codex app-server goes.
struct CodexAppServerApprovalTarget {
    std::string host{};
    std::string threadID{};
    std::string turnID{};
    std::string itemID{};
    std::string identity{};

    bool operator==(const CodexAppServerApprovalTarget&) const = default;
};

// A permission request waiting for an allow or deny decision.
struct PendingApprovalInfo {
    std::string requestID{};
    std::string toolName{};
    std::string commandSummary{};
    std::optional<std::string> requestText{};
    std::optional<bool> shortenedBySource{};
    Date requestedAt{};
    double maxAgeSeconds = 0;
    std::optional<CodexDesktopApprovalTarget> desktopTarget{};
    std::optional<CodexAppServerApprovalTarget> appServerTarget{};
    std::optional<std::string> command{};
    std::optional<std::string> reason{};
    std::optional<std::string> cwd{};
    std::optional<std::vector<std::string>> availableDecisions{};

    // The decision name an allow (true) or deny (false) press sends: "accept", "decline",
    // "cancel", or nothing.
    std::optional<std::string> decisionValue(bool allow) const;
    // Whether the keypad may send that decision at all.
    bool supportsDecision(bool allow) const;
    bool supportsAllow() const { return supportsDecision(true); }
    bool supportsDeny() const { return supportsDecision(false); }
    // Elapsed time since requestedAt is at most maxAgeSeconds (inclusive).
    bool isWithinAnswerWindow(Date at) const { return at.timeIntervalSince(requestedAt) <= maxAgeSeconds; }

    bool operator==(const PendingApprovalInfo&) const = default;
};

void hashInto(Hasher& h, const CodexDesktopApprovalTarget& v);
void hashInto(Hasher& h, const CodexAppServerApprovalTarget& v);
void hashInto(Hasher& h, const PendingApprovalInfo& v);

JSON toJSON(const CodexDesktopApprovalTarget& v);
JSON toJSON(const CodexAppServerApprovalTarget& v);
JSON toJSON(const PendingApprovalInfo& v);
DecodeResult<CodexDesktopApprovalTarget> fromJSON(const JSONIn& in, JSONTag<CodexDesktopApprovalTarget>);
DecodeResult<CodexAppServerApprovalTarget> fromJSON(const JSONIn& in, JSONTag<CodexAppServerApprovalTarget>);
DecodeResult<PendingApprovalInfo> fromJSON(const JSONIn& in, JSONTag<PendingApprovalInfo>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::CodexDesktopApprovalTarget);
VAZADAR_STD_HASH(vazadar::CodexAppServerApprovalTarget);
VAZADAR_STD_HASH(vazadar::PendingApprovalInfo);
