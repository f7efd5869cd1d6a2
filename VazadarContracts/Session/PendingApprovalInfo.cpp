#include "VazadarContracts/Session/PendingApprovalInfo.hpp"

#include <algorithm>

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::optional<std::string> PendingApprovalInfo::decisionValue(bool allow) const {
    if (!availableDecisions) return std::nullopt;
    const auto& decisions = *availableDecisions;
    if (allow) {
        if (contains(decisions, "accept")) return std::string("accept");
        return std::nullopt;
    }
    if (contains(decisions, "decline")) return std::string("decline");
    if (appServerTarget) return std::nullopt;
    if (contains(decisions, "cancel")) return std::string("cancel");
    return std::nullopt;
}

bool PendingApprovalInfo::supportsDecision(bool allow) const {
    if (desktopTarget || appServerTarget) return decisionValue(allow).has_value();
    return true;
}

void hashInto(Hasher& h, const CodexDesktopApprovalTarget& v) { h.combineAll(v.threadID, v.hostID, v.identity); }

void hashInto(Hasher& h, const CodexAppServerApprovalTarget& v) {
    h.combineAll(v.host, v.threadID, v.turnID, v.itemID, v.identity);
}

void hashInto(Hasher& h, const PendingApprovalInfo& v) {
    h.combineAll(v.requestID, v.toolName, v.commandSummary, v.requestText, v.shortenedBySource, v.requestedAt,
                 v.maxAgeSeconds, v.desktopTarget, v.appServerTarget, v.command, v.reason, v.cwd, v.availableDecisions);
}

JSON toJSON(const CodexDesktopApprovalTarget& v) {
    return JSONObjectOut().put("threadID", v.threadID).put("hostID", v.hostID).put("identity", v.identity).take();
}

JSON toJSON(const CodexAppServerApprovalTarget& v) {
    return JSONObjectOut()
        .put("host", v.host)
        .put("threadID", v.threadID)
        .put("turnID", v.turnID)
        .put("itemID", v.itemID)
        .put("identity", v.identity)
        .take();
}

JSON toJSON(const PendingApprovalInfo& v) {
    return JSONObjectOut()
        .put("requestID", v.requestID)
        .put("toolName", v.toolName)
        .put("commandSummary", v.commandSummary)
        .putIfPresent("requestText", v.requestText)
        .putIfPresent("shortenedBySource", v.shortenedBySource)
        .put("requestedAt", v.requestedAt)
        .put("maxAgeSeconds", v.maxAgeSeconds)
        .putIfPresent("desktopTarget", v.desktopTarget)
        .putIfPresent("appServerTarget", v.appServerTarget)
        .putIfPresent("command", v.command)
        .putIfPresent("reason", v.reason)
        .putIfPresent("cwd", v.cwd)
        .putIfPresent("availableDecisions", v.availableDecisions)
        .take();
}

DecodeResult<CodexDesktopApprovalTarget> fromJSON(const JSONIn& in, JSONTag<CodexDesktopApprovalTarget>) {
    CodexDesktopApprovalTarget out;
    VAZADAR_TRY_DECODE(out.threadID, in.decode<std::string>("threadID"));
    VAZADAR_TRY_DECODE(out.hostID, in.decode<std::string>("hostID"));
    VAZADAR_TRY_DECODE(out.identity, in.decode<std::string>("identity"));
    return out;
}

DecodeResult<CodexAppServerApprovalTarget> fromJSON(const JSONIn& in, JSONTag<CodexAppServerApprovalTarget>) {
    CodexAppServerApprovalTarget out;
    VAZADAR_TRY_DECODE(out.host, in.decode<std::string>("host"));
    VAZADAR_TRY_DECODE(out.threadID, in.decode<std::string>("threadID"));
    VAZADAR_TRY_DECODE(out.turnID, in.decode<std::string>("turnID"));
    VAZADAR_TRY_DECODE(out.itemID, in.decode<std::string>("itemID"));
    VAZADAR_TRY_DECODE(out.identity, in.decode<std::string>("identity"));
    return out;
}

DecodeResult<PendingApprovalInfo> fromJSON(const JSONIn& in, JSONTag<PendingApprovalInfo>) {
    PendingApprovalInfo out;
    VAZADAR_TRY_DECODE(out.requestID, in.decode<std::string>("requestID"));
    VAZADAR_TRY_DECODE(out.toolName, in.decode<std::string>("toolName"));
    VAZADAR_TRY_DECODE(out.commandSummary, in.decode<std::string>("commandSummary"));
    VAZADAR_TRY_DECODE(out.requestText, in.decodeIfPresent<std::string>("requestText"));
    VAZADAR_TRY_DECODE(out.shortenedBySource, in.decodeIfPresent<bool>("shortenedBySource"));
    VAZADAR_TRY_DECODE(out.requestedAt, in.decode<Date>("requestedAt"));
    VAZADAR_TRY_DECODE(out.maxAgeSeconds, in.decode<double>("maxAgeSeconds"));
    VAZADAR_TRY_DECODE(out.desktopTarget, in.decodeIfPresent<CodexDesktopApprovalTarget>("desktopTarget"));
    VAZADAR_TRY_DECODE(out.appServerTarget, in.decodeIfPresent<CodexAppServerApprovalTarget>("appServerTarget"));
    VAZADAR_TRY_DECODE(out.command, in.decodeIfPresent<std::string>("command"));
    VAZADAR_TRY_DECODE(out.reason, in.decodeIfPresent<std::string>("reason"));
    VAZADAR_TRY_DECODE(out.cwd, in.decodeIfPresent<std::string>("cwd"));
    VAZADAR_TRY_DECODE(out.availableDecisions, in.decodeIfPresent<std::vector<std::string>>("availableDecisions"));
    return out;
}

}  // namespace vazadar
