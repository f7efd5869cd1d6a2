#include "VazadarContracts/Session/SessionSnapshot.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

SessionSnapshot SessionSnapshot::make(Init init) {
    SessionSnapshot s;
    s.id = std::move(init.id.value);
    s.agent = std::move(init.agent.value);
    s.host = std::move(init.host.value);
    s.identityID = std::move(init.identityID);
    s.title = std::move(init.title.value);
    s.cwd = std::move(init.cwd);
    s.project = std::move(init.project);
    s.model = std::move(init.model);
    s.activity = init.activity.value;
    s.activitySince = init.activitySince.value;
    s.toolLabel = std::move(init.toolLabel);
    s.toolKind = init.toolKind;
    s.messageText = std::move(init.messageText);
    s.messageID = std::move(init.messageID);
    s.statusDetail = std::move(init.statusDetail);
    s.subagentCount = init.subagentCount.value;
    s.slot = init.slot.value;
    s.pid = init.pid;
    s.cmuxWorkspaceID = std::move(init.cmuxWorkspaceID);
    s.cmuxPanelID = std::move(init.cmuxPanelID);
    s.entrypoint = std::move(init.entrypoint);
    s.openURL = std::move(init.openURL.value);
    s.isBackground = init.isBackground.value;
    s.receivesHooks = init.receivesHooks.value;
    s.lastEventAt = init.lastEventAt.value;
    s.requestText = std::move(init.requestText);
    s.requestShortenedBySource = init.requestShortenedBySource;
    s.qualifier = init.qualifier;
    s.pendingApproval = std::move(init.pendingApproval);
    s.pendingQuestion = std::move(init.pendingQuestion);
    s.subagents = std::move(init.subagents.value);
    return s;
}

std::string SessionSnapshot::uid() const {
    const std::string& identity = identityID ? *identityID : id;
    std::string out;
    out.reserve(agent.rawValue.size() + host.size() + identity.size() + 2);
    out += agent.rawValue;
    out += '/';
    out += host;
    out += '/';
    out += identity;
    return out;
}

bool SessionSnapshot::canAnswerApproval() const {
    if (!pendingApproval) return false;
    const auto& target = pendingApproval->appServerTarget;
    if (!target) return isLocal();
    return agent.rawValue == "codex" && target->host == host && target->threadID == id &&
           target->identity == pendingApproval->requestID;
}

std::optional<SessionQualifier> SessionSnapshot::effectiveQualifier() const {
    if (qualifier == SessionQualifier::hostDisconnected) return SessionQualifier::hostDisconnected;
    if (!isLocal() && statusDetail && (*statusDetail == "host disconnected" || *statusDetail == "host offline")) {
        return SessionQualifier::hostDisconnected;
    }
    switch (activity) {
        case SessionActivity::waitingPermission:
            return canAnswerApproval() ? qualifier : SessionQualifier::answerOnScreen;
        case SessionActivity::waitingQuestion:
            if (isLocal() && pendingQuestion && pendingQuestion->isAnswerable()) return qualifier;
            return SessionQualifier::answerOnScreen;
        default:
            return qualifier;
    }
}

void hashInto(Hasher& h, const SessionSnapshot& v) {
    h.combineAll(v.id, v.agent, v.host, v.identityID, v.title, v.cwd, v.project, v.model, v.activity, v.activitySince,
                 v.toolLabel, v.toolKind, v.messageText, v.messageID, v.statusDetail, v.subagentCount, v.slot, v.pid,
                 v.cmuxWorkspaceID, v.cmuxPanelID, v.entrypoint, v.openURL, v.isBackground, v.receivesHooks,
                 v.lastEventAt, v.requestText, v.requestShortenedBySource, v.qualifier, v.pendingApproval,
                 v.pendingQuestion, v.subagents, v.isPinned, v.topicPinContext);
}

JSON toJSON(const SessionSnapshot& v) {
    return JSONObjectOut()
        .put("id", v.id)
        .putIfPresent("identityID", v.identityID)
        .put("agent", v.agent)
        .put("host", v.host)
        .put("title", v.title)
        .putIfPresent("cwd", v.cwd)
        .putIfPresent("project", v.project)
        .putIfPresent("model", v.model)
        .put("activity", v.activity)
        .put("activitySince", v.activitySince)
        .putIfPresent("toolLabel", v.toolLabel)
        .putIfPresent("toolKind", v.toolKind)
        .putIfPresent("messageText", v.messageText)
        .putIfPresent("messageID", v.messageID)
        .putIfPresent("statusDetail", v.statusDetail)
        .put("subagentCount", v.subagentCount)
        .put("slot", v.slot)
        .putIfPresent("pid", v.pid)
        .putIfPresent("entrypoint", v.entrypoint)
        .putIfPresent("openURL", v.openURL)
        .putIfPresent("cmuxWorkspaceID", v.cmuxWorkspaceID)
        .putIfPresent("cmuxPanelID", v.cmuxPanelID)
        .put("isBackground", v.isBackground)
        .put("receivesHooks", v.receivesHooks)
        .put("lastEventAt", v.lastEventAt)
        .putIfPresent("pendingApproval", v.pendingApproval)
        .putIfPresent("pendingQuestion", v.pendingQuestion)
        .put("subagents", v.subagents)
        .take();
}

DecodeResult<SessionSnapshot> fromJSON(const JSONIn& in, JSONTag<SessionSnapshot>) {
    SessionSnapshot out;
    VAZADAR_TRY_DECODE(out.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(out.identityID, in.decodeIfPresent<std::string>("identityID"));
    VAZADAR_TRY_DECODE(out.agent, in.decode<AgentKind>("agent"));
    VAZADAR_TRY_DECODE(out.host, in.decode<std::string>("host"));
    VAZADAR_TRY_DECODE(out.title, in.decode<std::string>("title"));
    VAZADAR_TRY_DECODE(out.cwd, in.decodeIfPresent<std::string>("cwd"));
    VAZADAR_TRY_DECODE(out.project, in.decodeIfPresent<std::string>("project"));
    VAZADAR_TRY_DECODE(out.model, in.decodeIfPresent<std::string>("model"));
    VAZADAR_TRY_DECODE(out.activity, in.decode<SessionActivity>("activity"));
    VAZADAR_TRY_DECODE(out.activitySince, in.decode<Date>("activitySince"));
    VAZADAR_TRY_DECODE(out.toolLabel, in.decodeIfPresent<std::string>("toolLabel"));
    VAZADAR_TRY_DECODE(out.toolKind, in.decodeIfPresent<ToolKind>("toolKind"));
    VAZADAR_TRY_DECODE(out.messageText, in.decodeIfPresent<std::string>("messageText"));
    VAZADAR_TRY_DECODE(out.messageID, in.decodeIfPresent<std::string>("messageID"));
    VAZADAR_TRY_DECODE(out.statusDetail, in.decodeIfPresent<std::string>("statusDetail"));
    VAZADAR_TRY_DECODE(out.subagentCount, in.decode<int64_t>("subagentCount"));
    VAZADAR_TRY_DECODE(out.slot, in.decode<int64_t>("slot"));
    VAZADAR_TRY_DECODE(out.pid, in.decodeIfPresent<int32_t>("pid"));
    VAZADAR_TRY_DECODE(out.entrypoint, in.decodeIfPresent<std::string>("entrypoint"));
    VAZADAR_TRY_DECODE(out.openURL, in.decodeIfPresent<URL>("openURL"));
    VAZADAR_TRY_DECODE(out.cmuxWorkspaceID, in.decodeIfPresent<std::string>("cmuxWorkspaceID"));
    VAZADAR_TRY_DECODE(out.cmuxPanelID, in.decodeIfPresent<std::string>("cmuxPanelID"));
    VAZADAR_TRY_DECODE(out.isBackground, in.decode<bool>("isBackground"));
    VAZADAR_TRY_DECODE(out.receivesHooks, in.decode<bool>("receivesHooks"));
    VAZADAR_TRY_DECODE(out.lastEventAt, in.decode<Date>("lastEventAt"));
    VAZADAR_TRY_DECODE(out.pendingApproval, in.decodeIfPresent<PendingApprovalInfo>("pendingApproval"));
    VAZADAR_TRY_DECODE(out.pendingQuestion, in.decodeIfPresent<PendingQuestionInfo>("pendingQuestion"));
    VAZADAR_TRY_DECODE(out.subagents, in.decode<std::vector<SubagentSnapshot>>("subagents"));
    return out;
}

}  // namespace vazadar
