#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/Base/RequiredArgument.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionQualifier.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"
#include "VazadarContracts/Topics/TopicPinContext.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

// The view of one agent session that every surface shows. Fields in declared order;
// equality and hashing cover all of them.
struct SessionSnapshot {
    std::string id{};
    AgentKind agent{};
    std::string host{};
    std::optional<std::string> identityID{};
    std::string title{};
    std::optional<std::string> cwd{};
    std::optional<std::string> project{};
    std::optional<std::string> model{};
    SessionActivity activity = SessionActivity::empty;
    Date activitySince{};
    std::optional<std::string> toolLabel{};
    std::optional<ToolKind> toolKind{};
    std::optional<std::string> messageText{};
    std::optional<std::string> messageID{};
    std::optional<std::string> statusDetail{};
    int64_t subagentCount = 0;
    int64_t slot = 0;
    std::optional<int32_t> pid{};
    std::optional<std::string> cmuxWorkspaceID{};
    std::optional<std::string> cmuxPanelID{};
    std::optional<std::string> entrypoint{};
    std::optional<URL> openURL{};
    bool isBackground = false;
    bool receivesHooks = false;
    Date lastEventAt{};
    // Not in the JSON form:
    std::optional<std::string> requestText{};
    std::optional<bool> requestShortenedBySource{};
    std::optional<SessionQualifier> qualifier{};
    // In the JSON form again:
    std::optional<PendingApprovalInfo> pendingApproval{};
    std::optional<PendingQuestionInfo> pendingQuestion{};
    std::vector<SubagentSnapshot> subagents{};
    // Not in the JSON form; set by the code that pins sessions, never by construction.
    bool isPinned = false;
    std::optional<TopicPinContext> topicPinContext{};

    // The construction arguments in their own order. The thirteen required ones cannot be
    // left out of a designated initialiser; the other eighteen default to absent.
    struct Init {
        RequiredArgument<std::string> id;
        std::optional<std::string> identityID{};
        RequiredArgument<AgentKind> agent;
        RequiredArgument<std::string> host;
        RequiredArgument<std::string> title;
        std::optional<std::string> cwd{};
        std::optional<std::string> project{};
        std::optional<std::string> model{};
        RequiredArgument<SessionActivity> activity;
        RequiredArgument<Date> activitySince;
        std::optional<std::string> toolLabel{};
        std::optional<ToolKind> toolKind{};
        std::optional<std::string> messageText{};
        std::optional<std::string> messageID{};
        std::optional<std::string> statusDetail{};
        RequiredArgument<int64_t> subagentCount;
        RequiredArgument<int64_t> slot;
        std::optional<int32_t> pid{};
        std::optional<std::string> cmuxWorkspaceID{};
        std::optional<std::string> cmuxPanelID{};
        std::optional<std::string> entrypoint{};
        RequiredArgument<std::optional<URL>> openURL;
        RequiredArgument<bool> isBackground;
        RequiredArgument<bool> receivesHooks;
        RequiredArgument<Date> lastEventAt;
        std::optional<std::string> requestText{};
        std::optional<bool> requestShortenedBySource{};
        std::optional<SessionQualifier> qualifier{};
        std::optional<PendingApprovalInfo> pendingApproval{};
        std::optional<PendingQuestionInfo> pendingQuestion{};
        RequiredArgument<std::vector<SubagentSnapshot>> subagents;
    };
    // A new snapshot: isPinned false, topicPinContext absent.
    static SessionSnapshot make(Init init);

    // agent "/" host "/" (identityID when present, else id).
    std::string uid() const;
    bool isLocal() const { return host == localHost; }
    // Whether the pending permission request can be decided from this system's surfaces.
    bool canAnswerApproval() const;
    // The qualifier a surface shows.
    std::optional<SessionQualifier> effectiveQualifier() const;

    bool operator==(const SessionSnapshot&) const = default;
};

void hashInto(Hasher& h, const SessionSnapshot& v);
JSON toJSON(const SessionSnapshot& v);
DecodeResult<SessionSnapshot> fromJSON(const JSONIn& in, JSONTag<SessionSnapshot>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SessionSnapshot);
