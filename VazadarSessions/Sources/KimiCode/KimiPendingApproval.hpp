#pragma once
// An approval a Kimi server reports as pending, and how the keys show it.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct KimiToolInputDisplay {
    std::optional<std::string> kind;
    std::optional<std::string> command;
    std::optional<std::string> cwd;
    std::optional<std::string> language;
    bool operator==(const KimiToolInputDisplay&) const = default;
    static KimiToolInputDisplay fromJSON(const JSONValue& object);
};

struct KimiPendingApproval {
    std::string approval_id;
    std::string session_id;
    std::string agent_id;
    std::optional<int64_t> turn_id;
    std::string tool_call_id;
    std::string tool_name;
    std::string action;
    std::optional<KimiToolInputDisplay> tool_input_display;
    std::optional<Date> createdDate;
    std::optional<Date> expiresDate;

    bool operator==(const KimiPendingApproval&) const = default;

    static std::optional<KimiPendingApproval> fromJSON(const JSONValue& object);
    // Nothing without a creation time.
    std::optional<PendingApprovalInfo> pendingApprovalInfo(const std::string& owner, int64_t generation) const;
};

}  // namespace vazadar

namespace vazadar {

enum class KimiApprovalDecisionType { approved, rejected, cancelled };
// {"decision":"approved","kind":"approval"}: sorted keys, no white space.
std::string encodeKimiApprovalDecision(KimiApprovalDecisionType decision);

}  // namespace vazadar
