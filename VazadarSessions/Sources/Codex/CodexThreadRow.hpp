#pragma once
// One row of the threads table of Codex's state database, as read.
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"

namespace vazadar {

struct CodexThreadRow {
    std::string id;
    std::optional<std::string> rolloutPath = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    std::optional<std::string> title = std::nullopt;
    std::optional<std::string> cwd = std::nullopt;
    std::optional<std::string> model = std::nullopt;
    std::optional<std::string> originator = std::nullopt;
    CodexThreadKind kind = {};
    bool archived = false;
    std::optional<Date> recencyAt = std::nullopt;

    bool operator==(const CodexThreadRow&) const = default;
};

}  // namespace vazadar
