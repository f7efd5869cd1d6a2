#pragma once
// A short running transcript of every visible session, derived only from successive
// snapshots: a changed tool label becomes a tool entry, a changed message a new message entry
// or a rewrite of the newest one. Bounded per log and in the number of logs.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct FocusTranscripts {
    static constexpr size_t maxLogs = 32;
    static constexpr size_t maxEntries = 24;
    static constexpr size_t maxMessageCharacters = 4000;

    struct Entry {
        std::string text{};  // "› " and the tool label, or the message's last 4000 characters
        bool tool = false;
        std::string id{};
        std::optional<Date> at{};
        std::optional<ToolKind> toolKind{};
        bool truncatedStart = false;

        bool operator==(const Entry&) const = default;
    };

    struct Log {
        std::vector<Entry> entries;  // oldest first
        std::optional<std::string> uid;
        int64_t version = 0;  // grows by one per observation that appended or rewrote
        std::optional<std::string> activeToolID;
        std::optional<std::string> rawMessage;
        std::optional<std::string> messageID;
        std::optional<std::string> rawTool;
        uint64_t seen = 0;

        bool operator==(const Log&) const = default;
    };

    std::unordered_map<std::string, Log> logs;  // by session uid
    uint64_t tick = 0;

    // Observes every session and focus key's session once, in key order.
    void observeSessions(const PadLayout& layout);
    void observe(const SessionSnapshot& session);

    bool operator==(const FocusTranscripts&) const = default;
};

void hashInto(Hasher& h, const FocusTranscripts::Entry& e);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::FocusTranscripts::Entry);
