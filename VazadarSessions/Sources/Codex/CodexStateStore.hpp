#pragma once
// Strictly read-only reader of Codex's state database (state_<n>.sqlite in the Codex home):
// the recent rows of its threads table, built from the columns the table has. Keeps no cache
// and no connection; every call opens and closes its own.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/Codex/CodexThreadRow.hpp"

namespace vazadar {

class CodexStateStore {
public:
    static constexpr int rowLimit = 400;
    static constexpr int busyTimeoutMilliseconds = 250;

    explicit CodexStateStore(std::filesystem::path home) : home_(std::move(home)) {}

    const std::filesystem::path& home() const { return home_; }

    // Rows with no recency or one at or after `since`, newest first, at most 400; nothing when
    // no database could be read (an empty list when it was read and holds none).
    std::optional<std::vector<CodexThreadRow>> threads(Date since) const;
    // The database file with the greatest number; nothing when there is none.
    std::optional<std::filesystem::path> latestDatabasePath() const;
    // The URI query variants tried for a database path, in order.
    static std::vector<std::string> uriVariants(const std::filesystem::path& database);
    // One attempt on one URI.
    static std::optional<std::vector<CodexThreadRow>> queryThreads(const std::string& uri, Date since);
    // The statement text for a set of columns, and the scale of its recency values.
    struct Query {
        std::string text;
        double scale = 1;
    };
    static Query threadsQuery(const std::set<std::string>& columns);

    // Modification time (seconds since 2001, shortest form) ":" size; nothing when the file's
    // attributes cannot be read.
    std::optional<std::string> signature(const std::string& fileName) const;

private:
    std::filesystem::path home_;
};

}  // namespace vazadar
