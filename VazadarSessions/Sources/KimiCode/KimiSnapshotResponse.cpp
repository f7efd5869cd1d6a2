#include "VazadarSessions/Sources/KimiCode/KimiSnapshotResponse.hpp"

#include "VazadarSessions/Sources/KimiCode/KimiJSONFields.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerDate.hpp"

namespace vazadar {

namespace {

std::optional<JSONValue> decodeObject(std::string_view bytes, size_t limit) {
    if (bytes.size() > limit) return std::nullopt;
    auto decoded = JSONValue::decode(bytes);
    if (!decoded || !decoded->objectValue()) return std::nullopt;
    return std::move(*decoded);
}

// A list of objects; nothing when the member is absent or holds anything else.
const JSONValue::Array* objectList(const JSONValue& parent, std::string_view key) {
    const JSONValue* member = parent.member(key);
    const JSONValue::Array* list = member ? member->arrayValue() : nullptr;
    if (!list) return nullptr;
    for (const auto& element : *list)
        if (!element.objectValue()) return nullptr;
    return list;
}

}  // namespace

KimiServerEnvelopeCode kimiEnvelopeCode(int64_t raw) {
    switch (raw) {
    case 0: return KimiServerEnvelopeCode::success;
    case 40001: return KimiServerEnvelopeCode::invalidRequest;
    case 40401: return KimiServerEnvelopeCode::sessionNotFound;
    case 40404: return KimiServerEnvelopeCode::interactionNotFound;
    case 40902: return KimiServerEnvelopeCode::alreadyResolved;
    default: return KimiServerEnvelopeCode::unknown;
    }
}

KimiSnapshotData KimiSnapshotData::fromJSON(const JSONValue& object) {
    KimiSnapshotData data;
    if (const JSONValue* session = kimi_json::object(object, "session")) {
        if (auto id = kimi_json::nonEmptyString(*session, "id"))
            data.session = KimiSnapshotSession{*id, kimi_json::string(*session, "pending_interaction")};
    }
    if (const auto* list = objectList(object, "pending_approvals")) {
        data.pending_approvals.emplace();
        for (const auto& element : *list)
            if (auto approval = KimiPendingApproval::fromJSON(element)) data.pending_approvals->push_back(std::move(*approval));
    }
    if (const auto* list = objectList(object, "pending_questions")) {
        data.pending_questions.emplace();
        for (const auto& element : *list)
            if (auto question = KimiPendingQuestion::fromJSON(element)) data.pending_questions->push_back(std::move(*question));
    }
    return data;
}

std::optional<KimiSnapshotResponse> KimiSnapshotResponse::decode(std::string_view bytes) {
    auto object = decodeObject(bytes, bodyLimit);
    if (!object) return std::nullopt;
    auto code = kimi_json::integer(*object, "code");
    if (!code) return std::nullopt;
    KimiSnapshotResponse response;
    response.code = *code;
    if (const JSONValue* data = kimi_json::object(*object, "data")) response.data = KimiSnapshotData::fromJSON(*data);
    response.message = kimi_json::string(*object, "message");
    return response;
}

std::optional<KimiServerSessionItem> KimiServerSessionItem::fromJSON(const JSONValue& object) {
    if (!object.objectValue()) return std::nullopt;
    auto id = kimi_json::nonEmptyString(object, "id");
    if (!id) return std::nullopt;
    KimiServerSessionItem item;
    item.id = *id;
    item.title = kimi_json::string(object, "title");
    item.createdAt = kimiDate(object.member("created_at"));
    item.updatedAt = kimiDate(object.member("updated_at"));
    if (const JSONValue* metadata = kimi_json::object(object, "metadata")) item.cwd = kimi_json::string(*metadata, "cwd");
    item.status = kimi_json::string(object, "status");
    if (item.status && item.status->size() > 64) item.status.reset();
    return item;
}

std::optional<KimiServerSessionsResponse> KimiServerSessionsResponse::decode(std::string_view bytes) {
    auto object = decodeObject(bytes, bodyLimit);
    if (!object) return std::nullopt;
    auto code = kimi_json::integer(*object, "code");
    if (!code) return std::nullopt;
    KimiServerSessionsResponse response;
    response.code = *code;
    if (const JSONValue* data = kimi_json::object(*object, "data")) {
        if (const auto* list = objectList(*data, "items"))
            for (const auto& element : *list)
                if (auto item = KimiServerSessionItem::fromJSON(element)) response.items.push_back(std::move(*item));
        response.hasMore = kimi_json::boolean(*data, "has_more").value_or(false);
    }
    return response;
}

}  // namespace vazadar
