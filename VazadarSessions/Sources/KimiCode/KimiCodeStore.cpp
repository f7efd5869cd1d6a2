#include "VazadarSessions/Sources/KimiCode/KimiCodeStore.hpp"

#include <cerrno>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeLog.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiSessionID.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

using Failure = KimiCodeStore::Failure;
using ReadError = KimiCodeStore::ReadError;

std::unexpected<Failure> fail(ReadError kind, int errnoValue = 0) { return std::unexpected(Failure{kind, errnoValue}); }
std::unexpected<Failure> posixFailure(int error) { return fail(ReadError::posix, error ? error : EIO); }

std::string standardized(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool ownedBy(const PathStatus& status, PathStatus::Kind kind) {
    return status.kind == kind && status.owner == effectiveUserID();
}

std::optional<Date> timestamp(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    auto number = member ? member->numberValue() : std::nullopt;
    return number ? kimiMillisecondsDate(*number) : std::nullopt;
}

std::optional<std::string_view> stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    return member ? member->stringValue() : std::nullopt;
}

bool validCwd(std::string_view cwd) { return cwd.starts_with('/') && cwd.size() <= 4096; }

Date modificationDate(const FileRevision& revision) {
    return Date::fromUnix(static_cast<double>(revision.modifiedSeconds) +
                          static_cast<double>(revision.modifiedNanoseconds) / 1e9);
}

bool sameFile(const FileRevision& a, const FileRevision& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

std::string KimiCodeStore::Failure::description() const {
    switch (kind) {
    case ReadError::unsafe: return "unsafe";
    case ReadError::malformed: return "malformed";
    case ReadError::changed: return "changed";
    case ReadError::posix: return "posix " + std::to_string(errnoValue);
    }
    return "unknown";
}

bool KimiCodeStore::Cache::shouldLogFailure(const std::string& id, const std::string& key) {
    auto found = loggedFailures.find(id);
    if (found != loggedFailures.end() && found->second == key) return false;
    if (found == loggedFailures.end() && loggedFailures.size() >= loggedFailureLimit) loggedFailures.clear();
    loggedFailures[id] = key;
    ++counts_.skipLogs;
    return true;
}

KimiCodeStore::KimiCodeStore(const fs::path& root, std::shared_ptr<Cache> cache)
    : root_(standardized(root)), cache_(cache ? std::move(cache) : std::make_shared<Cache>()) {}

bool KimiCodeStore::isValidSessionID(std::string_view id) { return isValidKimiSessionID(id); }

std::string KimiCodeStore::revisionString(const FileRevision& r) {
    return std::to_string(static_cast<int32_t>(r.device)) + ":" + std::to_string(r.inode) + ":" + std::to_string(r.size) +
           ":" + std::to_string(r.modifiedSeconds) + "." + std::to_string(r.modifiedNanoseconds);
}

void KimiCodeStore::countLstat() const {
    std::lock_guard guard(cache_->lock);
    ++cache_->counts_.lstats;
}

KimiCodeStore::Result<void> KimiCodeStore::checkPathChain(const fs::path& target) const {
    const std::string home = root_.string();
    const std::string path = standardized(target);
    if (path != home && !path.starts_with(home + "/")) return fail(ReadError::unsafe);
    std::vector<std::string> chain{home};
    std::string current = home;
    std::string_view rest = std::string_view(path).substr(home.size());
    while (!rest.empty()) {
        size_t start = rest.find_first_not_of('/');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        size_t end = rest.find('/');
        current += "/";
        current += rest.substr(0, end);
        chain.push_back(current);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    for (const auto& step : chain) {
        countLstat();
        auto status = PathStatus::of(step, false);
        if (!status) {
            if (status.error() == ENOENT) continue;
            return posixFailure(status.error());
        }
        if (status->kind == PathStatus::Kind::link || status->owner != effectiveUserID()) return fail(ReadError::unsafe);
    }
    return {};
}

KimiCodeStore::Result<std::optional<std::string>> KimiCodeStore::revision(const fs::path& file) const {
    countLstat();
    auto status = PathStatus::of(file, false);
    if (!status) {
        if (status.error() == ENOENT) return std::optional<std::string>{};
        return posixFailure(status.error());
    }
    if (!ownedBy(*status, PathStatus::Kind::regular)) return fail(ReadError::unsafe);
    auto stat = FileRevision::read(file, false);
    if (!stat) return fail(ReadError::unsafe);
    return std::optional<std::string>(revisionString(*stat));
}

KimiCodeStore::Result<std::optional<KimiCodeStore::FileBytes>> KimiCodeStore::readFile(const fs::path& file, size_t limit,
                                                                                       bool tail) const {
    using Out = std::optional<FileBytes>;
    if (auto checked = checkPathChain(file); !checked) return std::unexpected(checked.error());
    auto before = revision(file);
    if (!before) return std::unexpected(before.error());
    const std::string key = file.string();
    if (!*before) {
        std::lock_guard guard(cache_->lock);
        cache_->values.erase(key);
        return Out{};
    }
    countLstat();
    auto first = FileRevision::read(file, false);
    if (!first) return fail(ReadError::unsafe);
    if (!tail) {
        if (static_cast<uint64_t>(first->size) > limit) return fail(ReadError::unsafe);
        std::lock_guard guard(cache_->lock);
        auto cached = cache_->values.find(key);
        if (cached != cache_->values.end() && cached->second.first == **before)
            return Out(FileBytes{cached->second.second, cached->second.first});
    }
    auto opened = RegularFile::open(file, false);
    if (!opened) {
        if (opened.error().step == RegularFile::OpenError::Step::open) {
            if (opened.error().errnoValue == ENOENT) return Out{};
            return posixFailure(opened.error().errnoValue);
        }
        return fail(ReadError::unsafe);
    }
    const FileRevision second = opened->revision();
    if (opened->owner() != effectiveUserID() || second.size < 0) return fail(ReadError::unsafe);
    const uint64_t size = static_cast<uint64_t>(second.size);
    bool truncatedStart = false;
    uint64_t offset = 0;
    if (tail) {
        if (size > limit) {
            offset = size - limit;
            truncatedStart = true;
        }
    } else if (size > limit) {
        return fail(ReadError::unsafe);
    }
    // One byte more than the limit shows a whole file that grew past it.
    auto read = opened->read(offset, tail ? limit : limit + 1);
    opened->close();
    if (!read) return posixFailure(read.error());
    std::string data = std::move(*read);
    if (data.size() > limit) return fail(ReadError::malformed);
    if (!tail) {
        auto after = revision(file);
        if (!after) return std::unexpected(after.error());
        if (!*after || **after != **before) return fail(ReadError::changed);
    } else {
        if (!sameFile(*first, second)) return fail(ReadError::malformed);
        countLstat();
        auto status = PathStatus::of(file, false);
        if (!status) return fail(ReadError::malformed);
        if (!ownedBy(*status, PathStatus::Kind::regular)) return fail(ReadError::unsafe);
        auto third = FileRevision::read(file, false);
        if (!third || !sameFile(*third, second) || third->size < second.size) return fail(ReadError::malformed);
    }
    if (truncatedStart) {
        size_t newline = data.find('\n');
        data = newline == std::string::npos ? std::string() : data.substr(newline + 1);
    }
    if (tail) return Out(FileBytes{std::move(data), revisionString(second)});
    std::lock_guard guard(cache_->lock);
    cache_->values[key] = {**before, data};
    return Out(FileBytes{std::move(data), **before});
}

KimiCodeStore::Result<std::optional<std::string>> KimiCodeStore::readStableFile(const fs::path& file, size_t limit) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto read = readFile(file, limit, false);
        if (read) {
            if (!*read) return std::optional<std::string>{};
            return std::optional<std::string>(std::move((*read)->data));
        }
        if (read.error().kind != ReadError::changed) return std::unexpected(read.error());
    }
    return fail(ReadError::malformed);
}

KimiCodeStore::Result<std::vector<KimiCodeStore::IndexRecord>> KimiCodeStore::parseIndex(std::string_view bytes) const {
    {
        std::lock_guard guard(cache_->lock);
        ++cache_->counts_.indexParses;
    }
    std::string text = unicode::isValidUTF8(bytes) ? std::string(bytes) : unicode::sanitizeUTF8(bytes);
    const std::string sessionsPath = root_.string() + "/sessions";
    std::vector<IndexRecord> records;
    std::set<std::string> seen;
    std::string_view rest = text;
    while (true) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (line.empty()) continue;
        if (line.size() > indexLineLimit) return fail(ReadError::malformed);
        auto decoded = JSONValue::decode(line);
        if (!decoded || !decoded->objectValue()) return fail(ReadError::malformed);
        auto id = stringMember(*decoded, "sessionId");
        if (!id || !isValidKimiSessionID(*id)) return fail(ReadError::malformed);
        auto dirText = stringMember(*decoded, "sessionDir");
        if (!dirText) return fail(ReadError::malformed);
        fs::path dirPath(*dirText);
        if (dirPath.is_relative()) dirPath = root_ / dirPath;
        std::string dir = standardized(dirPath);
        bool direct = dir == sessionsPath + "/" + std::string(*id);
        bool nested = dir.starts_with(sessionsPath + "/") && fs::path(dir).filename() == *id;
        if (!direct && !nested) return fail(ReadError::malformed);
        auto work = stringMember(*decoded, "workDir");
        if (!work || !validCwd(*work) || seen.contains(std::string(*id))) return fail(ReadError::malformed);
        seen.insert(std::string(*id));
        IndexRecord record;
        record.id = std::string(*id);
        record.dir = dir;
        record.cwd = std::string(*work);
        record.createdAt = timestamp(*decoded, "createdAt");
        record.updatedAt = timestamp(*decoded, "updatedAt");
        if (auto title = stringMember(*decoded, "title"); title && !title->empty())
            record.title = truncatedToUTF8Bytes(*title, titleLimit);
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<KimiCodeStore::Loaded> KimiCodeStore::loadSessions() const {
    if (!checkPathChain(root_)) return std::nullopt;
    const fs::path indexFile = root_ / "session_index.jsonl";
    auto indexRevision = revision(indexFile);
    if (!indexRevision) return std::nullopt;
    if (*indexRevision) {
        std::optional<std::vector<IndexRecord>> cached;
        {
            std::lock_guard guard(cache_->lock);
            if (cache_->indexRecords && cache_->indexRecords->first == **indexRevision) cached = cache_->indexRecords->second;
        }
        if (cached) return sessions(*cached);
    }
    auto bytes = readStableFile(indexFile, indexLimit);
    if (!bytes) return std::nullopt;
    if (!*bytes || (*bytes)->empty()) return scanSessionFolders();
    auto records = parseIndex(**bytes);
    if (!records) return std::nullopt;
    if (*indexRevision) {
        std::lock_guard guard(cache_->lock);
        cache_->indexRecords = std::make_pair(**indexRevision, *records);
    }
    return sessions(*records);
}

KimiCodeStore::Loaded KimiCodeStore::sessions(const std::vector<IndexRecord>& records) const {
    Loaded loaded;
    std::set<std::string> folders;
    for (const auto& record : records) {
        folders.insert(record.dir.string());
        if (auto s = session(record.id, record.dir, record, loaded.unreadable)) loaded.sessions.push_back(std::move(*s));
    }
    std::lock_guard guard(cache_->lock);
    std::erase_if(cache_->parsed, [&](const auto& entry) { return !folders.contains(entry.first); });
    return loaded;
}

std::optional<KimiCodeStore::Loaded> KimiCodeStore::scanSessionFolders() const {
    const fs::path folder = root_ / "sessions";
    if (!checkPathChain(folder)) return std::nullopt;
    Loaded loaded;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return loaded;
    std::set<std::string> folders;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        if (name.starts_with('.') || !isValidKimiSessionID(name)) continue;
        countLstat();
        auto folderStatus = PathStatus::of(it->path(), false);
        if (!folderStatus || !ownedBy(*folderStatus, PathStatus::Kind::directory)) continue;
        countLstat();
        auto stateStatus = PathStatus::of(it->path() / "state.json", false);
        if (!stateStatus || !ownedBy(*stateStatus, PathStatus::Kind::regular)) continue;
        folders.insert(it->path().string());
        if (auto s = session(name, it->path(), std::nullopt, loaded.unreadable)) loaded.sessions.push_back(std::move(*s));
    }
    std::lock_guard guard(cache_->lock);
    std::erase_if(cache_->parsed, [&](const auto& entry) { return !folders.contains(entry.first); });
    return loaded;
}

std::optional<KimiCodeSession> KimiCodeStore::session(const std::string& id, const fs::path& dir,
                                                      const std::optional<IndexRecord>& record,
                                                      std::set<std::string>& unreadable) const {
    const fs::path wireFile = dir / "agents" / "main" / "wire.jsonl";
    const fs::path stateFile = dir / "state.json";
    auto wireRevision = revision(wireFile);
    auto stateRevision = revision(stateFile);
    std::optional<std::pair<std::string, std::string>> cacheKey;
    if (stateRevision && *stateRevision && wireRevision)
        cacheKey = std::make_pair(**stateRevision, wireRevision->value_or("-"));
    const std::string folder = dir.string();
    if (cacheKey) {
        std::lock_guard guard(cache_->lock);
        auto found = cache_->parsed.find(folder);
        if (found != cache_->parsed.end() && found->second.state == cacheKey->first &&
            found->second.wire == cacheKey->second && found->second.index == record) {
            ++cache_->counts_.cacheHits;
            ++cache_->counts_.sessionHits;
            return found->second.session;
        }
    }
    auto parsed = parseSession(id, dir, record);
    if (!parsed) {
        unreadable.insert(id);
        auto again = [&](const fs::path& file) {
            auto r = revision(file);
            return r && *r ? **r : std::string("-");
        };
        std::string key = again(stateFile) + "|" + again(wireFile) + "|" + parsed.error().description();
        bool log = false;
        {
            std::lock_guard guard(cache_->lock);
            log = cache_->shouldLogFailure(id, key);
        }
        if (log) kimiLog("kimi-code-store", "skipped an unreadable Kimi Code session (ReadError)");
        return std::nullopt;
    }
    std::lock_guard guard(cache_->lock);
    cache_->loggedFailures.erase(id);
    if (cacheKey) cache_->parsed[folder] = Cache::Parsed{cacheKey->first, cacheKey->second, record, *parsed};
    return std::move(*parsed);
}

KimiCodeStore::Result<KimiCodeSession> KimiCodeStore::parseSession(const std::string& id, const fs::path& dir,
                                                                   const std::optional<IndexRecord>& record) const {
    auto bytes = readStableFile(dir / "state.json", stateLimit);
    if (!bytes) return std::unexpected(bytes.error());
    if (!*bytes) return fail(ReadError::malformed);
    {
        std::lock_guard guard(cache_->lock);
        ++cache_->counts_.stateParses;
    }
    auto state = JSONValue::decode(**bytes);
    if (!state || !state->objectValue()) return fail(ReadError::malformed);
    auto stateID = stringMember(*state, "id");
    if (!stateID || *stateID != id) return fail(ReadError::malformed);
    auto createdAt = timestamp(*state, "createdAt");
    if (!createdAt && record) createdAt = record->createdAt;
    auto updatedAt = timestamp(*state, "updatedAt");
    if (!updatedAt && record) updatedAt = record->updatedAt;
    if (!createdAt || !updatedAt) return fail(ReadError::malformed);
    std::optional<std::string> cwd;
    if (auto own = stringMember(*state, "cwd"); own && !own->empty()) cwd = std::string(*own);
    else if (record) cwd = record->cwd;
    if (cwd && !validCwd(*cwd)) return fail(ReadError::malformed);
    std::optional<std::string> reason;
    if (auto written = stringMember(*state, "lastTurnReason")) reason = std::string(*written);
    auto normalized = normalizedTurnOutcome(reason);
    std::optional<std::string> kimiTitle;
    if (auto own = stringMember(*state, "title"); own && !own->empty()) kimiTitle = std::string(*own);
    std::string title;
    if (kimiTitle) title = *kimiTitle;
    else if (record && record->title) title = *record->title;
    else if (cwd && *cwd != "/" && !fs::path(*cwd).filename().empty()) title = fs::path(*cwd).filename().string();
    else title = "Untitled session";

    const fs::path wireFile = dir / "agents" / "main" / "wire.jsonl";
    auto response = wireResponse(wireFile, id);
    if (!response) return std::unexpected(response.error());
    KimiCodeResponse r = *response;
    countLstat();
    std::optional<Date> wireWrittenAt;
    if (auto wireStat = FileRevision::read(wireFile, false)) wireWrittenAt = kimiWireWrittenAt(modificationDate(*wireStat), r);
    if (r.activity == SessionActivity::starting) {
        if (normalized == "completed") r.activity = r.hadActivity ? SessionActivity::done : SessionActivity::idle;
        else if (normalized == "cancelled") r.activity = SessionActivity::idle;
        else if (normalized == "error") r.activity = SessionActivity::error;
        else if (!r.turnOpen && r.hadActivity) r.activity = SessionActivity::idle;
    }
    r.lastEventAt = r.lastEventAt ? std::max(*r.lastEventAt, *updatedAt) : *updatedAt;

    KimiCodeSession s;
    s.id = id;
    s.title = truncatedToUTF8Bytes(title, titleLimit);
    s.cwd = std::move(cwd);
    s.createdAt = *createdAt;
    s.updatedAt = std::max(*updatedAt, *r.lastEventAt);
    s.lastTurnReason = std::move(reason);
    s.response = std::move(r);
    s.wireWrittenAt = wireWrittenAt;
    if (kimiTitle) s.kimiTitle = truncatedToUTF8Bytes(*kimiTitle, titleLimit);
    return s;
}

KimiCodeStore::Result<KimiCodeResponse> KimiCodeStore::wireResponse(const fs::path& file, const std::string& sessionID) const {
    if (auto checked = checkPathChain(file); !checked) return std::unexpected(checked.error());
    auto current = revision(file);
    if (!current) return std::unexpected(current.error());
    const std::string key = file.string();
    if (*current) {
        std::lock_guard guard(cache_->lock);
        auto found = cache_->responses.find(key);
        if (found != cache_->responses.end() && found->second.first == **current) {
            ++cache_->counts_.cacheHits;
            return found->second.second;
        }
    }
    auto read = readFile(file, wireLimit, true);
    if (!read) return std::unexpected(read.error());
    if (!*read) {
        std::lock_guard guard(cache_->lock);
        cache_->responses.erase(key);
        return KimiCodeResponse{};
    }
    KimiCodeResponse response = KimiCodeResponse::parse((*read)->data, sessionID).value_or(KimiCodeResponse{});
    std::lock_guard guard(cache_->lock);
    ++cache_->counts_.decodes;
    cache_->responses[key] = {(*read)->revision, response};
    return response;
}

Date kimiWireWrittenAt(Date modified, const KimiCodeResponse& response) {
    if (response.lastEventAt && response.bookkeepingAt && *response.bookkeepingAt > *response.lastEventAt)
        return std::min(modified, *response.lastEventAt);
    return modified;
}

}  // namespace vazadar
