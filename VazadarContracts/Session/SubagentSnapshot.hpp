#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

// The published view of one subagent of a session.
struct SubagentSnapshot {
    // How long a finished subagent stays listed after doneAt.
    static constexpr double doneLingerSeconds = 30.0;

    std::string id{};
    std::string parentUID{};
    std::string name{};
    std::optional<std::string> agentType{};
    SessionActivity activity = SessionActivity::empty;
    Date activitySince{};
    Date startedAt{};
    std::optional<std::string> toolLabel{};
    std::optional<ToolKind> toolKind{};
    std::optional<std::string> messageText{};
    std::optional<std::string> statusDetail{};
    Date lastActivityAt{};
    std::optional<Date> doneAt{};
    int64_t slot = 0;
    bool isBackground = false;
    std::optional<std::string> detail{};

    // Every field in declared order; without a start date, startedAt copies activitySince.
    static SubagentSnapshot make(std::string id, std::string parentUID, std::string name,
                                 std::optional<std::string> agentType, SessionActivity activity, Date activitySince,
                                 std::optional<Date> startedAt, std::optional<std::string> toolLabel,
                                 std::optional<ToolKind> toolKind, std::optional<std::string> messageText,
                                 std::optional<std::string> statusDetail, Date lastActivityAt, std::optional<Date> doneAt,
                                 int64_t slot, bool isBackground, std::optional<std::string> detail);

    // parentUID + "/" + id.
    std::string uid() const { return parentUID + "/" + id; }

    bool operator==(const SubagentSnapshot&) const = default;
};

void hashInto(Hasher& h, const SubagentSnapshot& v);
JSON toJSON(const SubagentSnapshot& v);
DecodeResult<SubagentSnapshot> fromJSON(const JSONIn& in, JSONTag<SubagentSnapshot>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SubagentSnapshot);
