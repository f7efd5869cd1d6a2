#include "VazadarScenes/Scripts/DemoSessionRow.hpp"

#include <string_view>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"

namespace vazadar {

ToolKind demoToolKind(const std::string& toolLabel) {
    const std::string_view label = toolLabel;
    return toolKindFor(label.substr(0, label.find(' ')), std::nullopt);
}

std::string demoSessionUID(const AgentKind& agent, const std::string& id) {
    return agent.rawValue + "/" + std::string(localHost) + "/" + id;
}

std::vector<SessionSnapshot> demoSnapshots(std::vector<DemoSessionRow> rows) {
    std::vector<SessionSnapshot> out;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].slot = static_cast<int64_t>(i);
        out.push_back(rows[i].snapshot());
    }
    return out;
}

SessionSnapshot DemoSessionRow::snapshot() const {
    const Date since = sceneDate(this->since);
    std::optional<ToolKind> kind;
    if (activity == SessionActivity::tool && toolLabel) kind = demoToolKind(*toolLabel);
    std::optional<std::string> messageID;
    if (messageText) messageID = id + "-msg";
    return SessionSnapshot::make({
        .id = id,
        .agent = agent,
        .host = std::string(localHost),
        .title = title,
        .activity = activity,
        .activitySince = since,
        .toolLabel = toolLabel,
        .toolKind = kind,
        .messageText = messageText,
        .messageID = messageID,
        .statusDetail = statusDetail,
        .subagentCount = int64_t{0},
        .slot = slot,
        .openURL = std::optional<URL>{},
        .isBackground = false,
        .receivesHooks = true,
        .lastEventAt = since,
        .subagents = std::vector<SubagentSnapshot>{},
    });
}

}  // namespace vazadar
