#include "VazadarSessions/Sources/Codex/CodexSessionFiles.hpp"

#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"

namespace vazadar {

std::optional<std::string> readCodexFileIfSmall(const std::filesystem::path& path) {
    auto file = readBoundedRegularFile(path, codexSideFileLimit);
    if (!file) return std::nullopt;
    return std::move(file->bytes);
}

std::map<std::string, std::string> readCodexSessionIndex(const std::filesystem::path& home) {
    std::map<std::string, std::string> names;
    auto bytes = readCodexFileIfSmall(home / "session_index.jsonl");
    if (!bytes) return names;
    std::string_view rest(*bytes);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        auto decoded = JSONValue::decode(line);
        if (!decoded) continue;
        auto id = payload::nonEmptyString(*decoded, "id");
        auto name = payload::nonEmptyString(*decoded, "thread_name");
        if (id && name) names[*id] = *name;
    }
    return names;
}

std::set<std::string> readCodexSessionImports(const std::filesystem::path& home) {
    std::set<std::string> ids;
    auto bytes = readCodexFileIfSmall(home / "external_agent_session_imports.json");
    if (!bytes) return ids;
    auto decoded = JSONValue::decode(*bytes);
    if (!decoded) return ids;
    const JSONValue* records = decoded->member("records");
    if (!records || !records->arrayValue()) return ids;
    for (const auto& record : *records->arrayValue())
        if (auto id = payload::nonEmptyString(record, "imported_thread_id")) ids.insert(*id);
    return ids;
}

bool isCanonicalLowercaseUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> codexThreadURL(const std::string& threadID) {
    if (!isCanonicalLowercaseUUID(threadID)) return std::nullopt;
    return "codex://threads/" + threadID;
}

}  // namespace vazadar
