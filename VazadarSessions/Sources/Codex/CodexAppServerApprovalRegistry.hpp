#pragma once
// The approvals one Codex app-server connection asks for: which server requests become keypad
// approvals, their identities, replay and conflict fences, withdrawal when Codex resolves them or
// their turn or thread moves on, and the decision response. A plain value owned by the approval
// source and used only on its queue; every handled message leaves an outcome code.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

// SHA-256 of a request's method and sorted params: what "answered once" is decided by.
using CodexApprovalFingerprint = std::array<unsigned char, 32>;
using CodexApprovalFingerprints = std::set<CodexApprovalFingerprint>;

class CodexAppServerApprovalRegistry {
public:
    struct Entry {
        JSONValue wireID;
        PendingApprovalInfo info;
        CodexApprovalFingerprint fingerprint{};
        double receivedUptime = 0;
        bool attempted = false;

        bool operator==(const Entry&) const = default;
    };
    // A completed turn: thread id and turn id, kept apart so ids holding ":" never collide.
    using TurnKey = std::pair<std::string, std::string>;

    static constexpr size_t maxEntries = 128;
    static constexpr size_t fenceLimit = 4096;
    static constexpr size_t maxIDBytes = 256;
    static constexpr size_t maxParamsBytes = 1048576;
    static constexpr size_t summaryLength = 240;
    static constexpr double maxAgeSeconds = 120;

    // `wallClock` stamps and ages approvals; the system clock when empty.
    explicit CodexAppServerApprovalRegistry(std::function<Date()> wallClock = {});

    // One message object read from the connection; false when the owner must drop it.
    bool handle(const JSONValue& message, const std::string& host, const std::set<std::string>& subscribedThreads,
                const CodexApprovalFingerprints& attemptedFingerprints, double now);

    // Unattempted entries by uid.
    std::map<std::string, PendingApprovalInfo> pendingApprovals() const;
    // Removes entries whose thread is not in `threads`.
    void retainEntries(const std::set<std::string>& threads);
    bool containsUID(const std::string& uid) const;
    std::optional<CodexApprovalFingerprint> fingerprint(const std::string& uid) const;
    bool isAnswerable(const PendingApprovalInfo& info, double now) const;
    // {"id": wire id, "result": {"decision": ...}}; marks the entry attempted.
    std::optional<JSONValue> decisionResponse(const PendingApprovalInfo& info, bool allow, double now);

    // "s:<text>" for a 1...256-byte string, "n:<integer>" for an integral number in the signed
    // 64-bit range; nothing for anything else.
    static std::optional<std::string> requestKey(const JSONValue* id);
    // SHA-256 of the method, a zero byte and the sorted compact params.
    static CodexApprovalFingerprint fingerprintOf(const std::string& method, const std::string& sortedParams);

    const std::optional<std::string>& lastDiagnostic() const { return lastDiagnostic_; }
    const std::map<std::string, Entry>& entries() const { return entries_; }
    const std::set<std::string>& seen() const { return seen_; }
    const std::set<TurnKey>& ended() const { return ended_; }
    const std::set<std::string>& resolved() const { return resolved_; }
    const std::string& incarnation() const { return incarnation_; }

private:
    bool handleRequest(const std::string& method, const JSONValue& message, const JSONValue::Object& params,
                       const std::string& threadID, const std::string& host,
                       const CodexApprovalFingerprints& attemptedFingerprints, double now);
    bool handleResolved(const JSONValue::Object& params, const std::string& threadID);
    void removeThreadEntries(const std::string& threadID, const std::function<bool(const Entry&)>& when);
    bool fenceCheck();
    bool seenWithinLimit() const { return seen_.size() <= fenceLimit; }
    const Entry* findUID(const std::string& uid) const;
    bool answerable(const Entry& entry, const PendingApprovalInfo& info, double now) const;
    PendingApprovalInfo buildInfo(const std::string& method, const JSONValue::Object& params, const std::string& host,
                                  const std::string& threadID, const std::string& turnID, const std::string& itemID) const;

    std::optional<std::string> lastDiagnostic_;
    std::map<std::string, Entry> entries_;
    std::set<std::string> seen_;
    std::set<TurnKey> ended_;
    std::set<std::string> resolved_;
    std::string incarnation_;
    std::function<Date()> wallClock_;
};

}  // namespace vazadar
