#pragma once
// One row of the threads table of Codex's state database, as read.
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"

namespace vazadar {

struct CodexThreadRow {
    std::string id;
    std::optional<std::string> rolloutPath;
    std::optional<std::string> name;
    std::optional<std::string> title;
    std::optional<std::string> cwd;
    std::optional<std::string> model;
    std::optional<std::string> originator;
    CodexThreadKind kind;
    bool archived = false;
    std::optional<Date> recencyAt;

    bool operator==(const CodexThreadRow&) const = default;
};

}  // namespace vazadar
