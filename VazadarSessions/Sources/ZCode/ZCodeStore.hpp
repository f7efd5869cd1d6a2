#pragma once
// Reads ZCode's two SQLite databases strictly read-only: the task index
// "v2/tasks-index.sqlite" and the command line's "cli/db/db.sqlite". No connection outlives a
// call; the main queries name only the columns a database has, so older and newer schemas read.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/ZCode/ZCodeSessionFacts.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeTaskRow.hpp"

namespace vazadar {

class ReadOnlySQLiteDatabase;

class ZCodeStore {
public:
    static constexpr int maxTaskRows = 400;
    static constexpr int maxChildren = 16;
    static constexpr int recentMessages = 16;
    static constexpr int maxRunningTools = 16;
    static constexpr size_t textByteLimit = 2048;

    // The task types whose sessions are followed: "interactive", "fork", "workflow_parent".
    static const std::set<std::string>& trackedTaskTypes();

    explicit ZCodeStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path tasksIndexPath() const;
    std::filesystem::path commandLineDatabasePath() const;

    // Up to 400 tasks, the most recently updated first; nothing when the index cannot be read
    // (or changed while it was read without locks).
    std::optional<std::vector<ZCodeTaskRow>> readTasks() const;
    // The facts of the ids that have a session row; nothing when the database cannot be read.
    std::optional<std::map<std::string, ZCodeSessionFacts>> readSessionFacts(const std::vector<std::string>& ids) const;
    // Size and modification time of both databases and their write-ahead logs:
    // "size:seconds.nanoseconds" or "-" for each, joined by "|".
    std::string changeSignature() const;

    // The readers on an open connection.
    static std::optional<std::vector<ZCodeTaskRow>> taskRows(ReadOnlySQLiteDatabase& database);
    static std::optional<std::map<std::string, ZCodeSessionFacts>> sessionFacts(ReadOnlySQLiteDatabase& database,
                                                                                const std::vector<std::string>& ids);
    // The statement texts, with "NULL" for each column the table lacks.
    static std::string taskRowsStatement(const std::set<std::string>& columns);
    static std::string sessionStatement(const std::set<std::string>& columns);

private:
    std::filesystem::path root_;
};

}  // namespace vazadar
