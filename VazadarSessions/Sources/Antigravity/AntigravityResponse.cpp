#include "VazadarSessions/Sources/Antigravity/AntigravityResponse.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

std::optional<std::string_view> stringMember(const JSONValue& object, std::string_view key) {
    const auto* member = object.member(key);
    return member ? member->stringValue() : std::nullopt;
}

bool attributedElsewhere(const JSONValue& step, const std::string& cascadeID) {
    const auto* metadata = step.member("metadata");
    if (!metadata || !metadata->objectValue()) return false;
    const auto* info = metadata->member("sourceTrajectoryStepInfo");
    if (!info || !info->objectValue()) return false;
    auto owner = stringMember(*info, "cascadeId");
    return owner && *owner != cascadeID;
}

}  // namespace

std::optional<AntigravityResponse> AntigravityResponse::parse(std::string_view data, const std::string& cascadeID,
                                                              int64_t stepOffset) {
    if (!isAntigravityUUID(cascadeID) || stepOffset < 0 || stepOffset > 1'000'000 || data.size() > maxReplyBytes)
        return std::nullopt;
    auto decoded = JSONValue::decode(data);
    if (!decoded || !decoded->objectValue()) return std::nullopt;
    const auto* stepsValue = decoded->member("steps");
    const auto* steps = stepsValue ? stepsValue->arrayValue() : nullptr;
    if (!steps || steps->size() > maxSteps) return std::nullopt;
    for (const auto& step : *steps)
        if (!step.objectValue()) return std::nullopt;

    int64_t lastUser = -1;
    for (size_t i = 0; i < steps->size(); ++i)
        if (stringMember((*steps)[i], "type") == std::optional<std::string_view>("CORTEX_STEP_TYPE_USER_INPUT"))
            lastUser = static_cast<int64_t>(i);

    for (int64_t i = static_cast<int64_t>(steps->size()) - 1; i > lastUser; --i) {
        const auto& step = (*steps)[static_cast<size_t>(i)];
        if (stringMember(step, "type") != std::optional<std::string_view>("CORTEX_STEP_TYPE_PLANNER_RESPONSE")) continue;
        auto status = stringMember(step, "status");
        if (!status || (*status != "CORTEX_STEP_STATUS_GENERATING" && *status != "CORTEX_STEP_STATUS_RUNNING" &&
                        *status != "CORTEX_STEP_STATUS_DONE"))
            continue;
        const auto* planner = step.member("plannerResponse");
        if (!planner || !planner->objectValue()) continue;
        if (attributedElsewhere(step, cascadeID)) continue;
        auto text = stringMember(*planner, "modifiedResponse");
        if (!text || text->empty()) text = stringMember(*planner, "response");
        if (!text || text->empty()) continue;

        AntigravityResponse response;
        response.stepIndex = i + stepOffset;
        auto messageID = stringMember(*planner, "messageId");
        std::string id = messageID && !messageID->empty() && messageID->size() <= 256 ? std::string(*messageID) : "step";
        response.messageID = cascadeID + ":" + std::to_string(response.stepIndex) + ":" + id;
        response.text = tailTruncatedToUTF8Bytes(*text, textLimit);
        response.generating = *status != "CORTEX_STEP_STATUS_DONE";
        return response;
    }
    return std::nullopt;
}

}  // namespace vazadar
