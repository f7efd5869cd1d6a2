#include "VazadarPlatform/System/LocalizedStrings.hpp"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaximumTableBytes = 1024 * 1024;

using Table = std::map<std::string, std::string, std::less<>>;

void addLanguage(std::vector<std::string>& out, std::string_view value) {
    auto end = value.find_first_of(".@");
    std::string lang(value.substr(0, end));
    if (lang.empty() || lang == "C" || lang == "POSIX") return;
    // Only letters, digits, '_' and '-': the value becomes a folder name.
    for (char c : lang)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return;
    auto push = [&](std::string l) {
        for (const auto& have : out)
            if (have == l) return;
        out.push_back(std::move(l));
    };
    push(lang);
    if (auto sep = lang.find_first_of("_-"); sep != std::string::npos) push(lang.substr(0, sep));
}

std::shared_ptr<const Table> loadTable(const fs::path& path) {
    auto bytes = readRegularFile(path, ReadOptions{kMaximumTableBytes, false});
    if (!bytes) return nullptr;
    auto json = parseJSON(*bytes);
    if (!json || !json->is_object()) return nullptr;
    auto table = std::make_shared<Table>();
    for (const auto& [k, v] : json->items())
        if (v.is_string()) table->emplace(k, v.get<std::string>());
    return table;
}

std::string environmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::vector<std::string> preferredLanguages();

namespace {

// The tables of one name for the user's languages, in order. Resolved once per environment
// (resources folder and language variables), so lookups cost no file system calls.
std::vector<std::shared_ptr<const Table>> tablesFor(std::string_view table) {
    std::string cacheKey(table);
    for (const char* var : {"VAZADAR_RESOURCES_DIR", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        cacheKey.push_back('\0');
        cacheKey += environmentValue(var);
    }
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::shared_ptr<const Table>>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(cacheKey); it != cache.end()) return it->second;
    std::vector<std::shared_ptr<const Table>> tables;
    const fs::path root = AppPaths::resources();
    if (!root.empty()) {
        for (const auto& language : preferredLanguages()) {
            if (auto t = loadTable(root / "strings" / language / (std::string(table) + ".json"))) tables.push_back(std::move(t));
        }
    }
    cache.emplace(std::move(cacheKey), tables);
    return tables;
}

}  // namespace

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        std::string_view list(language);
        while (!list.empty()) {
            auto colon = list.find(':');
            addLanguage(out, list.substr(0, colon));
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v) {
            addLanguage(out, v);
            break;
        }
    }
    addLanguage(out, "en");
    return out;
}

std::string localizedString(std::string_view table, std::string_view key, std::string_view fallback) {
    for (const auto& t : tablesFor(table)) {
        if (auto it = t->find(key); it != t->end()) return it->second;
    }
    return std::string(fallback);
}

}  // namespace vazadar
