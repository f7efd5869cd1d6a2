#include "VazadarContracts/Session/SubagentSnapshot.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

SubagentSnapshot SubagentSnapshot::make(std::string id, std::string parentUID, std::string name,
                                        std::optional<std::string> agentType, SessionActivity activity,
                                        Date activitySince, std::optional<Date> startedAt,
                                        std::optional<std::string> toolLabel, std::optional<ToolKind> toolKind,
                                        std::optional<std::string> messageText, std::optional<std::string> statusDetail,
                                        Date lastActivityAt, std::optional<Date> doneAt, int64_t slot, bool isBackground,
                                        std::optional<std::string> detail) {
    SubagentSnapshot s;
    s.id = std::move(id);
    s.parentUID = std::move(parentUID);
    s.name = std::move(name);
    s.agentType = std::move(agentType);
    s.activity = activity;
    s.activitySince = activitySince;
    s.startedAt = startedAt.value_or(activitySince);
    s.toolLabel = std::move(toolLabel);
    s.toolKind = toolKind;
    s.messageText = std::move(messageText);
    s.statusDetail = std::move(statusDetail);
    s.lastActivityAt = lastActivityAt;
    s.doneAt = doneAt;
    s.slot = slot;
    s.isBackground = isBackground;
    s.detail = std::move(detail);
    return s;
}

void hashInto(Hasher& h, const SubagentSnapshot& v) {
    h.combineAll(v.id, v.parentUID, v.name, v.agentType, v.activity, v.activitySince, v.startedAt, v.toolLabel,
                 v.toolKind, v.messageText, v.statusDetail, v.lastActivityAt, v.doneAt, v.slot, v.isBackground, v.detail);
}

JSON toJSON(const SubagentSnapshot& v) {
    return JSONObjectOut()
        .put("id", v.id)
        .put("parentUID", v.parentUID)
        .put("name", v.name)
        .putIfPresent("agentType", v.agentType)
        .put("activity", v.activity)
        .put("activitySince", v.activitySince)
        .put("startedAt", v.startedAt)
        .putIfPresent("toolLabel", v.toolLabel)
        .putIfPresent("toolKind", v.toolKind)
        .putIfPresent("messageText", v.messageText)
        .putIfPresent("statusDetail", v.statusDetail)
        .put("lastActivityAt", v.lastActivityAt)
        .putIfPresent("doneAt", v.doneAt)
        .put("slot", v.slot)
        .put("isBackground", v.isBackground)
        .putIfPresent("detail", v.detail)
        .take();
}

DecodeResult<SubagentSnapshot> fromJSON(const JSONIn& in, JSONTag<SubagentSnapshot>) {
    SubagentSnapshot out;
    VAZADAR_TRY_DECODE(out.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(out.parentUID, in.decode<std::string>("parentUID"));
    VAZADAR_TRY_DECODE(out.name, in.decode<std::string>("name"));
    VAZADAR_TRY_DECODE(out.agentType, in.decodeIfPresent<std::string>("agentType"));
    VAZADAR_TRY_DECODE(out.activity, in.decode<SessionActivity>("activity"));
    VAZADAR_TRY_DECODE(out.activitySince, in.decode<Date>("activitySince"));
    VAZADAR_TRY_DECODE(out.startedAt, in.decode<Date>("startedAt"));
    VAZADAR_TRY_DECODE(out.toolLabel, in.decodeIfPresent<std::string>("toolLabel"));
    VAZADAR_TRY_DECODE(out.toolKind, in.decodeIfPresent<ToolKind>("toolKind"));
    VAZADAR_TRY_DECODE(out.messageText, in.decodeIfPresent<std::string>("messageText"));
    VAZADAR_TRY_DECODE(out.statusDetail, in.decodeIfPresent<std::string>("statusDetail"));
    VAZADAR_TRY_DECODE(out.lastActivityAt, in.decode<Date>("lastActivityAt"));
    VAZADAR_TRY_DECODE(out.doneAt, in.decodeIfPresent<Date>("doneAt"));
    VAZADAR_TRY_DECODE(out.slot, in.decode<int64_t>("slot"));
    VAZADAR_TRY_DECODE(out.isBackground, in.decode<bool>("isBackground"));
    VAZADAR_TRY_DECODE(out.detail, in.decodeIfPresent<std::string>("detail"));
    return out;
}

}  // namespace vazadar
