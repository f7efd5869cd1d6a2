#include "VazadarSessions/Sources/ZCode/ZCodeStore.hpp"

#include <utility>

#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarPlatform/Files/ReadOnlySQLite.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"

namespace vazadar {

namespace {

using Step = ReadOnlySQLiteStatement::Step;

std::optional<std::string> nonEmptyText(const ReadOnlySQLiteStatement& row, int column) {
    auto value = row.text(column);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// Milliseconds since 1970; nothing for NULL, 0 or negative.
std::optional<Date> timeColumn(const ReadOnlySQLiteStatement& row, int column) {
    auto value = row.real(column);
    if (!value || !(*value > 0)) return std::nullopt;
    return Date::fromUnix(*value / 1000.0);
}

std::string columnOrNull(const std::set<std::string>& columns, const std::string& name) {
    return columns.contains(name) ? name : std::string("NULL");
}

std::optional<ReadOnlySQLiteStatement> prepareForSession(ReadOnlySQLiteDatabase& database, std::string_view sql,
                                                         const std::string& sessionID) {
    auto statement = database.prepare(sql);
    if (!statement || !statement->bindText(1, sessionID)) return std::nullopt;
    return statement;
}

struct LatestTurn {
    std::optional<std::string> id;
    std::optional<Date> startedAt;
    std::optional<std::string> status;
    std::optional<Date> endedAt;
    std::optional<std::string> errorDetail;
};

LatestTurn latestTurn(ReadOnlySQLiteDatabase& database, const std::string& sessionID) {
    LatestTurn turn;
    auto message = prepareForSession(database,
                                     "SELECT json_extract(data, '$.anchor.turnId'), time_created FROM message\n"
                                     "WHERE session_id = ?1 AND json_extract(data, '$.role') = 'user'\n"
                                     "ORDER BY time_created DESC, id DESC LIMIT 1",
                                     sessionID);
    if (!message) return turn;
    if (message->step() == Step::row) {
        turn.id = nonEmptyText(*message, 0);
        turn.startedAt = timeColumn(*message, 1);
    }
    if (!turn.id) return turn;
    auto usage = prepareForSession(
        database, "SELECT status, completed_at, error_code FROM turn_usage WHERE session_id = ?1 AND turn_id = ?2",
        sessionID);
    if (!usage || !usage->bindText(2, *turn.id)) return turn;
    while (usage->step() == Step::row) {
        turn.status = nonEmptyText(*usage, 0);
        turn.endedAt = timeColumn(*usage, 1);
        turn.errorDetail = nonEmptyText(*usage, 2);
    }
    if (turn.status == "running") turn.status.reset();
    return turn;
}

struct LatestText {
    std::string text;
    std::optional<std::string> id;
    std::optional<Date> endedAt;
};

std::optional<LatestText> latestText(ReadOnlySQLiteDatabase& database, const std::string& sessionID) {
    static const std::string sql =
        "SELECT id, json_extract(data, '$.text'), json_extract(data, '$.time.end')\n"
        "FROM part\n"
        "WHERE message_id IN (SELECT id FROM message WHERE session_id = ?1 ORDER BY time_created DESC, id DESC\n"
        "                     LIMIT " +
        std::to_string(ZCodeStore::recentMessages) +
        "\n)\n"
        "  AND json_extract(data, '$.type') = 'text' AND json_extract(data, '$.text') IS NOT NULL\n"
        "ORDER BY time_created DESC, id DESC LIMIT 1";
    auto statement = prepareForSession(database, sql, sessionID);
    if (!statement) return std::nullopt;
    while (statement->step() == Step::row) {
        auto text = nonEmptyText(*statement, 1);
        if (!text) continue;
        return LatestText{tailTruncatedToUTF8Bytes(*text, ZCodeStore::textByteLimit), nonEmptyText(*statement, 0),
                          timeColumn(*statement, 2)};
    }
    return std::nullopt;
}

std::optional<JSON> toolInput(ReadOnlySQLiteDatabase& database, const std::string& sessionID, const std::string& callID) {
    static const std::string sql =
        "SELECT json_extract(data, '$.state.input') FROM part\n"
        "WHERE message_id IN (SELECT id FROM message WHERE session_id = ?1 ORDER BY time_created DESC, id DESC\n"
        "                     LIMIT " +
        std::to_string(ZCodeStore::recentMessages) +
        "\n)\n"
        "  AND json_extract(data, '$.callID') = ?2\n"
        "LIMIT 1";
    auto statement = prepareForSession(database, sql, sessionID);
    if (!statement || !statement->bindText(2, callID)) return std::nullopt;
    while (statement->step() == Step::row) {
        auto text = nonEmptyText(*statement, 0);
        if (!text) continue;
        auto parsed = parseJSON(*text);
        if (!parsed) return std::nullopt;
        return std::move(*parsed);
    }
    return std::nullopt;
}

std::vector<ZCodeRunningTool> runningTools(ReadOnlySQLiteDatabase& database, const std::string& sessionID,
                                           const std::string& turnID) {
    static const std::string sql =
        "SELECT tool_call_id, tool_name, approval_status, started_at FROM tool_usage\n"
        "WHERE session_id = ?1 AND turn_id = ?2 AND status = 'running'\n"
        "ORDER BY started_at DESC LIMIT " +
        std::to_string(ZCodeStore::maxRunningTools);
    std::vector<ZCodeRunningTool> tools;
    auto statement = prepareForSession(database, sql, sessionID);
    if (!statement || !statement->bindText(2, turnID)) return tools;
    while (statement->step() == Step::row) {
        auto callID = nonEmptyText(*statement, 0);
        auto name = nonEmptyText(*statement, 1);
        if (!callID || !name) continue;
        tools.push_back(ZCodeRunningTool{.callID = *callID,
                                         .name = *name,
                                         .approval = nonEmptyText(*statement, 2),
                                         .startedAt = timeColumn(*statement, 3)});
    }
    for (auto& tool : tools) {
        auto input = toolInput(database, sessionID, tool.callID);
        const JSON* in = input ? &*input : nullptr;
        tool.label = toolLabel(tool.name, in, std::nullopt, false);
        tool.question = askUserQuestionText(tool.name, in);
        if (isQuestionToolName(tool.name) && in && in->is_object() && in->contains("questions")) {
            if (auto specs = questionSpecs(&(*in)["questions"])) tool.questions = std::move(*specs);
        }
    }
    return tools;
}

void addConversationFacts(ReadOnlySQLiteDatabase& database, const std::string& sessionID, ZCodeSessionFacts& facts) {
    LatestTurn turn = latestTurn(database, sessionID);
    facts.turnID = turn.id;
    facts.turnStartedAt = turn.startedAt;
    facts.turnStatus = turn.status;
    facts.turnEndedAt = turn.endedAt;
    facts.errorDetail = turn.errorDetail;

    if (auto model = prepareForSession(
            database,
            "SELECT json_extract(data, '$.modelId'), json_extract(data, '$.error.data.code'), "
            "json_extract(data, '$.error.name')\n"
            "FROM message WHERE session_id = ?1 AND json_extract(data, '$.role') = 'assistant'\n"
            "ORDER BY time_created DESC, id DESC LIMIT 1",
            sessionID);
        model && model->step() == Step::row) {
        facts.model = nonEmptyText(*model, 0);
        if (facts.turnStatus == "error" && !facts.errorDetail) {
            facts.errorDetail = nonEmptyText(*model, 1);
            if (!facts.errorDetail) facts.errorDetail = nonEmptyText(*model, 2);
        }
    }

    if (auto text = latestText(database, sessionID)) {
        facts.text = std::move(text->text);
        facts.textID = std::move(text->id);
        facts.textEndedAt = text->endedAt;
    }
    if (facts.turnIsOpen()) facts.tools = runningTools(database, sessionID, *facts.turnID);

    static const std::string childrenSQL =
        "SELECT id, title, time_updated FROM session WHERE parent_id = ?1 ORDER BY time_updated DESC LIMIT " +
        std::to_string(ZCodeStore::maxChildren);
    auto children = prepareForSession(database, childrenSQL, sessionID);
    if (!children) return;
    std::vector<ZCodeChildFacts> rows;
    while (children->step() == Step::row) {
        auto id = nonEmptyText(*children, 0);
        if (!id) continue;
        rows.push_back(ZCodeChildFacts{.id = *id, .title = nonEmptyText(*children, 1), .updatedAt = timeColumn(*children, 2)});
    }
    for (auto& child : rows) {
        LatestTurn childTurn = latestTurn(database, child.id);
        child.turnID = childTurn.id;
        child.turnStartedAt = childTurn.startedAt;
        child.turnStatus = childTurn.status;
        child.turnEndedAt = childTurn.endedAt;
        child.errorDetail = childTurn.errorDetail;
        if (child.turnIsOpen() && child.turnStartedAt) facts.openChildTurns.push_back(*child.turnStartedAt);
        if (auto agent = prepareForSession(database,
                                           "SELECT json_extract(data, '$.agent') FROM message\n"
                                           "WHERE session_id = ?1 AND json_extract(data, '$.role') = 'user'\n"
                                           "ORDER BY time_created DESC, id DESC LIMIT 1",
                                           child.id);
            agent && agent->step() == Step::row)
            child.agent = nonEmptyText(*agent, 0);
        if (auto text = latestText(database, child.id)) {
            child.text = std::move(text->text);
            child.textEndedAt = text->endedAt;
        }
        if (child.turnIsOpen()) child.tools = runningTools(database, child.id, *child.turnID);
        facts.children.push_back(std::move(child));
    }
}

std::string fileSignature(const std::filesystem::path& path) {
    auto revision = FileRevision::read(path, true);
    if (!revision) return "-";
    return std::to_string(revision->size) + ":" + std::to_string(revision->modifiedSeconds) + "." +
           std::to_string(revision->modifiedNanoseconds);
}

bool hasSideFiles(const std::filesystem::path& database) {
    return FileRevision::read(database.string() + "-wal", true) ||
           FileRevision::read(database.string() + "-journal", true);
}

std::string databaseSignature(const std::filesystem::path& database) {
    return fileSignature(database) + "|" + fileSignature(database.string() + "-wal") + "|" +
           fileSignature(database.string() + "-journal");
}

// Runs `read` on the database. A read made without locks ("immutable") whose file changed
// meanwhile may have seen a torn state: it is discarded.
template <class Read>
auto readConsistently(const std::filesystem::path& path, Read&& read) -> std::invoke_result_t<Read&, ReadOnlySQLiteDatabase&> {
    bool lockFree = !hasSideFiles(path);
    std::string before = lockFree ? databaseSignature(path) : std::string();
    auto result = withReadOnlyDatabase(path.string(), read);
    if (result && lockFree && databaseSignature(path) != before) return std::nullopt;
    return result;
}

}  // namespace

const std::set<std::string>& ZCodeStore::trackedTaskTypes() {
    static const std::set<std::string> types{"interactive", "fork", "workflow_parent"};
    return types;
}

ZCodeStore::ZCodeStore(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path ZCodeStore::tasksIndexPath() const { return root_ / "v2" / "tasks-index.sqlite"; }

std::filesystem::path ZCodeStore::commandLineDatabasePath() const { return root_ / "cli" / "db" / "db.sqlite"; }

std::string ZCodeStore::taskRowsStatement(const std::set<std::string>& columns) {
    auto c = [&](const char* name) { return columnOrNull(columns, name); };
    return "SELECT task_id, " + c("workspace_key") + ", " + c("workspace_path") + ", " + c("title") + ", " +
           c("task_status") + ",\n       " + c("model") + ", " + c("created_at") + ", " + c("updated_at") + ", " +
           c("unread_at") + ",\n       " + c("cron_automation_id") + "\nFROM tasks\nWHERE COALESCE(" + c("deleted") +
           ", 0) = 0 AND COALESCE(" + c("archived") + ", 0) = 0\nORDER BY " + c("updated_at") + " DESC\nLIMIT " +
           std::to_string(maxTaskRows);
}

std::string ZCodeStore::sessionStatement(const std::set<std::string>& columns) {
    auto c = [&](const char* name) { return columnOrNull(columns, name); };
    return "SELECT " + c("task_type") + ", " + c("directory") + ", " + c("title") + ", " + c("time_updated") +
           ",\n       " + c("time_compacting") + ", " + c("time_archived") + "\nFROM session WHERE id = ?1";
}

std::optional<std::vector<ZCodeTaskRow>> ZCodeStore::taskRows(ReadOnlySQLiteDatabase& database) {
    auto columns = database.columnNames("tasks");
    if (!columns.contains("task_id")) return std::nullopt;
    auto statement = database.prepare(taskRowsStatement(columns));
    if (!statement) return std::nullopt;
    std::vector<ZCodeTaskRow> rows;
    Step step;
    while ((step = statement->step()) == Step::row) {
        auto id = nonEmptyText(*statement, 0);
        if (!id) continue;
        rows.push_back(ZCodeTaskRow{
            .id = *id,
            .workspaceKey = nonEmptyText(*statement, 1),
            .workspacePath = nonEmptyText(*statement, 2),
            .title = nonEmptyText(*statement, 3),
            .taskStatus = nonEmptyText(*statement, 4),
            .model = nonEmptyText(*statement, 5),
            .createdAt = timeColumn(*statement, 6),
            .updatedAt = timeColumn(*statement, 7),
            .unreadAt = timeColumn(*statement, 8),
            .automationID = nonEmptyText(*statement, 9),
        });
    }
    if (step != Step::done) return std::nullopt;
    return rows;
}

std::optional<std::map<std::string, ZCodeSessionFacts>> ZCodeStore::sessionFacts(ReadOnlySQLiteDatabase& database,
                                                                                 const std::vector<std::string>& ids) {
    auto columns = database.columnNames("session");
    if (!columns.contains("id")) return std::nullopt;
    std::string sql = sessionStatement(columns);
    std::map<std::string, ZCodeSessionFacts> result;
    for (const auto& id : ids) {
        auto statement = prepareForSession(database, sql, id);
        if (!statement) return std::nullopt;
        std::optional<ZCodeSessionFacts> facts;
        Step step;
        while ((step = statement->step()) == Step::row) {
            ZCodeSessionFacts read;
            if (auto type = nonEmptyText(*statement, 0)) read.taskType = *type;
            read.directory = nonEmptyText(*statement, 1);
            read.title = nonEmptyText(*statement, 2);
            read.updatedAt = timeColumn(*statement, 3);
            read.compactingSince = timeColumn(*statement, 4);
            read.archived = statement->real(5).has_value();
            facts = std::move(read);
        }
        if (step != Step::done) return std::nullopt;
        if (!facts) continue;
        if (trackedTaskTypes().contains(facts->taskType) && !facts->archived) addConversationFacts(database, id, *facts);
        result[id] = std::move(*facts);
    }
    return result;
}

std::optional<std::vector<ZCodeTaskRow>> ZCodeStore::readTasks() const {
    return readConsistently(tasksIndexPath(), [](ReadOnlySQLiteDatabase& database) { return taskRows(database); });
}

std::optional<std::map<std::string, ZCodeSessionFacts>> ZCodeStore::readSessionFacts(
    const std::vector<std::string>& ids) const {
    return readConsistently(commandLineDatabasePath(),
                            [&](ReadOnlySQLiteDatabase& database) { return sessionFacts(database, ids); });
}

std::string ZCodeStore::changeSignature() const {
    auto cli = commandLineDatabasePath();
    auto index = tasksIndexPath();
    return fileSignature(cli) + "|" + fileSignature(cli.string() + "-wal") + "|" + fileSignature(index) + "|" +
           fileSignature(index.string() + "-wal");
}

}  // namespace vazadar
