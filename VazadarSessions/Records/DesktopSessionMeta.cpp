#include "VazadarSessions/Records/DesktopSessionMeta.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"

namespace vazadar {

namespace fs = std::filesystem;

std::optional<DesktopSessionMeta> DesktopSessionMeta::decode(std::string_view data, std::string fileID) {
    auto json = JSONValue::decode(data);
    if (!json || !json->objectValue()) return std::nullopt;
    DesktopSessionMeta meta;
    meta.fileID = std::move(fileID);
    meta.cliSessionID = payload::nonEmptyString(*json, "cliSessionId");
    meta.title = payload::nonEmptyString(*json, "title");
    if (const JSONValue* ssh = payload::object(*json, "sshConfig")) meta.sshHost = payload::nonEmptyString(*ssh, "sshHost");
    if (const JSONValue* prior = json->member("priorCliSessionIds"); prior && prior->arrayValue()) {
        for (const auto& element : *prior->arrayValue()) {
            auto text = element.stringValue();
            if (text && !text->empty()) meta.priorCLISessionIDs.emplace_back(*text);
        }
    }
    if (const JSONValue* edges = json->member("rewindEdges"); edges && edges->arrayValue()) {
        for (const auto& element : *edges->arrayValue()) {
            auto parent = payload::nonEmptyString(element, "parent");
            auto child = payload::nonEmptyString(element, "child");
            if (parent && child) meta.rewindEdges.push_back(RewindEdge{*parent, *child});
        }
    }
    meta.isArchived = payload::boolean(*json, "isArchived").value_or(false);
    return meta;
}

bool DesktopSessionMeta::supersedes(std::string_view id) const {
    if (cliSessionID && *cliSessionID != id) {
        for (const auto& prior : priorCLISessionIDs)
            if (prior == id) return true;
    }
    for (const auto& edge : rewindEdges)
        if (edge.parent == id && edge.child != id) return true;
    return false;
}

std::set<std::string> DesktopSessionMeta::allSessionIDs() const {
    std::set<std::string> ids(priorCLISessionIDs.begin(), priorCLISessionIDs.end());
    for (const auto& edge : rewindEdges) {
        ids.insert(edge.parent);
        ids.insert(edge.child);
    }
    if (cliSessionID) ids.insert(*cliSessionID);
    return ids;
}

bool isDesktopLocalSessionID(std::string_view id) {
    constexpr std::string_view prefix = "local_";
    if (!id.starts_with(prefix)) return false;
    std::string_view rest = id.substr(prefix.size());
    if (rest.empty() || rest.size() > 64) return false;
    for (char c : rest) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> desktopContinueURL(const std::optional<std::string>& id) {
    if (!id || !isDesktopLocalSessionID(*id)) return std::nullopt;
    return "claude://code/continue?session=" + *id;
}

namespace {
std::vector<fs::path> listing(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) out.push_back(it->path());
    if (ec) out.clear();
    return out;
}
}  // namespace

std::vector<DesktopSessionMeta> DesktopMetadataReader::readAll() {
    std::vector<DesktopSessionMeta> result;
    std::set<fs::path> seen;
    for (const auto& a : listing(root_)) {
        for (const auto& b : listing(a)) {
            for (const auto& file : listing(b)) {
                std::string name = file.filename().string();
                if (!name.starts_with("local_") || !name.ends_with(".json")) continue;
                seen.insert(file);
                if (auto meta = read(file)) result.push_back(std::move(*meta));
            }
        }
    }
    std::erase_if(cache_, [&](const auto& entry) { return !seen.contains(entry.first); });
    return result;
}

std::optional<DesktopSessionMeta> DesktopMetadataReader::read(const fs::path& url) {
    auto revision = SessionFileRevision::read(url, true);
    if (!revision) {
        cache_.erase(url);
        return std::nullopt;
    }
    if (auto it = cache_.find(url); it != cache_.end() && it->second.revision == *revision) return it->second.meta;
    if (revision->size > static_cast<int64_t>(maxFileBytes)) {
        cache_.erase(url);
        return std::nullopt;
    }
    ++fileReads_;
    auto file = readBoundedRegularFile(url, maxFileBytes);
    if (!file) {
        cache_.erase(url);
        return std::nullopt;
    }
    auto meta = DesktopSessionMeta::decode(file->bytes, url.stem().string());
    if (meta) meta->sourceURL = url;
    auto after = SessionFileRevision::read(url, true);
    if (after && *after == *revision && file->revision == *revision) cache_[url] = CacheEntry{*revision, meta};
    else cache_.erase(url);
    return meta;
}

}  // namespace vazadar
