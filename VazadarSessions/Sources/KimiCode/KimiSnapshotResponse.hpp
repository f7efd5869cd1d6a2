#pragma once
// Replies of a Kimi server's REST calls: the envelope code, the session snapshot and the
// session list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiPendingApproval.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiPendingQuestion.hpp"

namespace vazadar {

enum class KimiServerEnvelopeCode { success, invalidRequest, sessionNotFound, interactionNotFound, alreadyResolved, unknown };
KimiServerEnvelopeCode kimiEnvelopeCode(int64_t raw);

struct KimiSnapshotSession {
    std::string id;
    std::optional<std::string> pending_interaction;
    bool operator==(const KimiSnapshotSession&) const = default;
};

struct KimiSnapshotData {
    std::optional<KimiSnapshotSession> session;
    std::optional<std::vector<KimiPendingApproval>> pending_approvals;
    std::optional<std::vector<KimiPendingQuestion>> pending_questions;
    bool operator==(const KimiSnapshotData&) const = default;
    static KimiSnapshotData fromJSON(const JSONValue& object);
};

struct KimiSnapshotResponse {
    int64_t code = 0;
    std::optional<KimiSnapshotData> data;
    std::optional<std::string> message;
    bool operator==(const KimiSnapshotResponse&) const = default;

    static constexpr size_t bodyLimit = 2 * 1024 * 1024;
    static std::optional<KimiSnapshotResponse> decode(std::string_view bytes);
};

struct KimiServerSessionItem {
    std::string id;
    std::optional<std::string> title;
    std::optional<Date> createdAt;
    std::optional<Date> updatedAt;
    std::optional<std::string> cwd;     // metadata.cwd
    std::optional<std::string> status;  // at most 64 bytes
    bool operator==(const KimiServerSessionItem&) const = default;
    static std::optional<KimiServerSessionItem> fromJSON(const JSONValue& object);
};

struct KimiServerSessionsResponse {
    int64_t code = 0;
    std::vector<KimiServerSessionItem> items;
    bool hasMore = false;
    bool operator==(const KimiServerSessionsResponse&) const = default;

    static constexpr size_t bodyLimit = 2 * 1024 * 1024;
    static std::optional<KimiServerSessionsResponse> decode(std::string_view bytes);
};

}  // namespace vazadar
