#include "VazadarSessions/Sources/Antigravity/AntigravityStore.hpp"

#include <set>

#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/ReadOnlySQLite.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySummaryScan.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityTimestamp.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

using Cache = AntigravityResultCache;
using Step = ReadOnlySQLiteStatement::Step;

constexpr const char* idleStatus = "CASCADE_RUN_STATUS_IDLE";

std::string signature(const FileRevision& revision) {
    return std::to_string(revision.device) + ":" + std::to_string(revision.inode) + ":" + std::to_string(revision.size) +
           ":" + std::to_string(revision.modifiedSeconds) + "." + std::to_string(revision.modifiedNanoseconds);
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}

std::optional<int64_t> ranged(const ReadOnlySQLiteStatement& statement, int column, int64_t lowest) {
    if (!statement.isInteger(column)) return std::nullopt;
    int64_t value = statement.integer(column);
    if (value < lowest || value > 1'000'000) return std::nullopt;
    return value;
}

struct Columns {
    bool stepCount = false;
    bool lastUserInputStepIndex = false;
    bool rawSummary = false;

    explicit Columns(ReadOnlySQLiteDatabase& db) {
        auto names = db.columnNames("conversation_summaries");
        stepCount = names.contains("step_count");
        lastUserInputStepIndex = names.contains("last_user_input_step_index");
        rawSummary = names.contains("raw_summary");
    }

    std::string selectHead() const {
        return std::string("SELECT conversation_id, substr(title,1,80), status, last_modified_time,\n"
                           "       last_user_input_time, workspace_uris, not_fully_idle, app_data_dir, rowid, ") +
               (stepCount ? "step_count" : "NULL") + ", " +
               (lastUserInputStepIndex ? "last_user_input_step_index" : "NULL");
    }
    std::string listStatement() const {
        return selectHead() + ", " + (rawSummary ? "COALESCE(length(raw_summary), -1)" : "-1") +
               "\nFROM conversation_summaries\n"
               "WHERE COALESCE(parent_conversation_id,'') = '' AND nesting_depth = 0 AND killed = 0\n"
               "ORDER BY not_fully_idle DESC, last_modified_time DESC LIMIT 128";
    }
    std::string singleStatement() const {
        return selectHead() +
               "\nFROM conversation_summaries\n"
               "WHERE conversation_id = ?1 AND COALESCE(parent_conversation_id,'') = '' AND nesting_depth = 0 AND "
               "killed = 0\nLIMIT 1";
    }
};

Cache::RowKey rowKey(const ReadOnlySQLiteStatement& row, bool hasSummaryLength) {
    Cache::RowKey key;
    key.id = row.text(0).value_or("");
    key.title = nonEmpty(row.text(1));
    key.status = nonEmpty(row.text(2));
    key.modified = nonEmpty(row.text(3));
    key.userInput = nonEmpty(row.text(4));
    key.workspaces = nonEmpty(row.text(5));
    key.notFullyIdle = static_cast<int32_t>(row.integer(6));
    key.appRoot = nonEmpty(row.text(7));
    key.rowID = row.integer(8);
    key.stepCount = ranged(row, 9, 0);
    key.lastUserInputStepIndex = ranged(row, 10, -1);
    key.summaryLength = hasSummaryLength ? row.integer(11) : -1;
    return key;
}

bool appFolderAccepted(const std::optional<std::string>& appRoot) {
    if (!appRoot) return true;
    std::string path = *appRoot;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last == "antigravity";
}

// The row's scalars, or nothing when the app folder or workspace rule rejects it.
std::optional<Cache::ParsedScalars> parseScalars(const Cache::RowKey& key, Cache::Workspaces* memo) {
    if (!appFolderAccepted(key.appRoot)) return std::nullopt;
    Cache::ParsedScalars scalars;
    std::optional<std::string> folder;
    if (key.workspaces) {
        AntigravityWorkspaceResult verdict;
        if (memo) {
            auto found = memo->find(*key.workspaces);
            if (found == memo->end())
                found = memo->emplace(*key.workspaces, AntigravityWorkspaceResult::fromWorkspaceURIs(*key.workspaces)).first;
            verdict = found->second;
        } else {
            verdict = AntigravityWorkspaceResult::fromWorkspaceURIs(*key.workspaces);
        }
        if (!verdict.valid) return std::nullopt;
        scalars.cwd = verdict.cwd;
        folder = verdict.folder;
    }
    scalars.id = key.id;
    scalars.title = key.title ? *key.title : folder ? *folder : "Untitled conversation";
    scalars.status = key.status.value_or("");
    if (key.modified)
        if (auto seconds = parseAntigravityTimestamp(*key.modified)) scalars.updatedAt = Date::fromUnix(*seconds);
    if (key.userInput)
        if (auto seconds = parseAntigravityTimestamp(*key.userInput)) scalars.lastUserInputAt = Date::fromUnix(*seconds);
    scalars.notFullyIdle = key.notFullyIdle != 0;
    scalars.stepCount = key.stepCount;
    scalars.lastUserInputStepIndex = key.lastUserInputStepIndex;
    return scalars;
}

AntigravityConversation withSummary(const Cache::ParsedScalars& scalars, ReadOnlySQLiteDatabase& db, int64_t rowID,
                                    bool hasSummary) {
    AntigravityConversation c;
    c.id = scalars.id;
    c.title = scalars.title;
    c.cwd = scalars.cwd;
    c.status = scalars.status;
    c.updatedAt = scalars.updatedAt;
    c.lastUserInputAt = scalars.lastUserInputAt;
    c.notFullyIdle = scalars.notFullyIdle;
    c.stepCount = scalars.stepCount;
    c.lastUserInputStepIndex = scalars.lastUserInputStepIndex;
    if (!hasSummary) return c;
    switch (summaryWaitsForUser(db, rowID)) {
    case AntigravitySummaryScan::yes:
        c.waitingForUser = true;
        c.question = AntigravityQuestion::read(db, rowID, c.id);
        break;
    case AntigravitySummaryScan::no: break;
    case AntigravitySummaryScan::failed: c.metadataValid = false; break;
    }
    return c;
}

struct ListOutcome {
    std::vector<AntigravityConversation> list;
    Cache::Rows rows;
    std::optional<Date> revalidateAt;
};

}  // namespace

AntigravityStore::AntigravityStore(std::filesystem::path root, std::shared_ptr<AntigravityResultCache> cache,
                                   std::function<Date()> now, double idleBlobRefreshInterval)
    : root_(std::move(root)), cache_(std::move(cache)), now_(std::move(now)), idleBlobRefreshInterval_(idleBlobRefreshInterval) {}

std::optional<AntigravityStore::FileInfo> AntigravityStore::fileInfo(const std::filesystem::path& database) {
    auto main = FileRevision::read(database, true);
    if (!main) return std::nullopt;
    auto wal = FileRevision::read(database.string() + "-wal", true);
    FileInfo info;
    info.revision = signature(*main) + "|" + (wal ? signature(*wal) : "-");
    info.dev = static_cast<int64_t>(main->device);
    info.ino = main->inode;
    info.mainSize = main->size;
    info.hasWal = wal.has_value();
    return info;
}

namespace {

bool isReadable(const std::filesystem::path& database, bool hasWal) {
    if (!isReadablePath(database)) return false;
    return !hasWal || isReadablePath(database.string() + "-wal");
}

}  // namespace

std::optional<std::vector<AntigravityConversation>> AntigravityStore::readConversations() const {
    Date now = now_();
    auto path = databasePath();
    auto info = fileInfo(path);
    if (!info) return std::nullopt;
    if (auto cached = cache_->cachedResult(info->revision, now); cached && isReadable(path, info->hasWal)) return cached;
    auto [oldRows, workspaces] = cache_->prepare(info->dev, info->ino, info->mainSize, info->hasWal);

    double interval = idleBlobRefreshInterval_;
    auto outcome = withReadOnlyDatabase(path.string(), [&](ReadOnlySQLiteDatabase& db) -> std::optional<ListOutcome> {
        Columns columns(db);
        auto statement = db.prepare(columns.listStatement());
        if (!statement) return std::nullopt;
        ListOutcome out;
        out.list.reserve(maxRows);
        out.rows.reserve(maxRows);
        Step step;
        while ((step = statement->step()) == Step::row) {
            auto key = rowKey(*statement, true);
            if (key.id.empty()) continue;
            auto old = oldRows.find(key);
            if (old != oldRows.end()) {
                const auto& cached = old->second;
                if (!cached.conversation) {
                    out.rows.emplace(key, cached);
                    continue;
                }
                bool idle = key.status && *key.status == idleStatus && key.notFullyIdle == 0 &&
                            !cached.conversation->waitingForUser && cached.conversation->metadataValid;
                if (idle && now.timeIntervalSince(cached.blobCheckedAt) < interval) {
                    Date due = cached.blobCheckedAt.addingTimeInterval(interval);
                    if (!out.revalidateAt || due < *out.revalidateAt) out.revalidateAt = due;
                    out.list.push_back(*cached.conversation);
                    out.rows.emplace(key, cached);
                    continue;
                }
                if (cached.parsedScalars) {
                    auto c = withSummary(*cached.parsedScalars, db, key.rowID, columns.rawSummary);
                    out.list.push_back(c);
                    out.rows.emplace(key, Cache::CachedRow{c, cached.parsedScalars, now});
                    continue;
                }
            }
            std::optional<Cache::ParsedScalars> scalars;
            if (isAntigravityUUID(key.id)) scalars = parseScalars(key, &workspaces);
            if (!scalars) {
                out.rows.emplace(key, Cache::CachedRow{std::nullopt, std::nullopt, now});
                continue;
            }
            auto c = withSummary(*scalars, db, key.rowID, columns.rawSummary);
            out.list.push_back(c);
            out.rows.emplace(key, Cache::CachedRow{c, scalars, now});
        }
        if (step != Step::done) return std::nullopt;
        return out;
    });
    if (!outcome) return std::nullopt;
    auto after = fileInfo(path);
    std::optional<std::string> revision;
    if (after && after->revision == info->revision) revision = info->revision;
    cache_->store(std::move(outcome->rows), std::move(workspaces), outcome->revalidateAt, revision, outcome->list);
    return std::move(outcome->list);
}

std::optional<AntigravityConversation> AntigravityStore::conversation(const std::string& id) const {
    if (!isAntigravityUUID(id)) return std::nullopt;
    auto path = databasePath();
    auto info = fileInfo(path);
    if (!info || !isReadable(path, info->hasWal)) return std::nullopt;
    using Found = std::optional<AntigravityConversation>;
    auto found = withReadOnlyDatabase(path.string(), [&](ReadOnlySQLiteDatabase& db) -> std::optional<Found> {
        Columns columns(db);
        auto statement = db.prepare(columns.singleStatement());
        if (!statement || !statement->bindText(1, id)) return std::nullopt;
        Found first;
        Step step;
        while ((step = statement->step()) == Step::row) {
            auto key = rowKey(*statement, false);
            if (key.id.empty() || first) continue;
            auto scalars = parseScalars(key, nullptr);
            if (scalars) first = withSummary(*scalars, db, key.rowID, columns.rawSummary);
        }
        if (step != Step::done) return std::nullopt;
        return first;
    });
    if (!found) return std::nullopt;
    return std::move(*found);
}

}  // namespace vazadar
