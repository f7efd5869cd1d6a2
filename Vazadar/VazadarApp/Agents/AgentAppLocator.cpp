#include "Vazadar/VazadarApp/Agents/AgentAppLocator.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"

#include <map>

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr size_t desktopFileLimit = 256 * 1024;
constexpr size_t packageLimit = 1024 * 1024;

std::vector<fs::path> splitPaths(const std::string& list) {
    std::vector<fs::path> out;
    size_t start = 0;
    while (start <= list.size()) {
        const auto colon = list.find(':', start);
        const auto piece = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!piece.empty() && piece.front() == '/') out.emplace_back(piece);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

// The Exec value of the [Desktop Entry] group; none when the entry is hidden or has none.
std::optional<std::string> execLine(std::string_view text) {
    bool inEntry = false;
    std::optional<std::string> exec;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        if (line.starts_with("Exec=")) exec = std::string(line.substr(5));
        if (line == "Hidden=true") return std::nullopt;
    }
    return exec;
}

// The program of an Exec value: its first word, unquoted.
std::string program(const std::string& exec) {
    std::string out;
    size_t i = 0;
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            out += exec[i];
        }
        return out;
    }
    for (; i < exec.size() && exec[i] != ' '; ++i) out += exec[i];
    return out;
}

std::optional<std::string> packageVersion(const fs::path& folder) {
    auto file = readBoundedRegularFile(folder / "resources" / "app" / "package.json", packageLimit);
    if (!file) return std::nullopt;
    auto json = JSONValue::decode(file->bytes);
    if (!json) return std::nullopt;
    const auto* version = json->member("version");
    if (!version || !version->stringValue() || version->stringValue()->empty()) return std::nullopt;
    return std::string(*version->stringValue());
}

// Desktop entry names per app identifier, beside the executable names of running apps.
const std::map<std::string, std::vector<std::string>>& desktopIDs() {
    static const std::map<std::string, std::vector<std::string>> ids{
        {"com.openai.codex", {"com.openai.codex.desktop", "codex-desktop.desktop", "codex.desktop"}},
        {"dev.zcode.app", {"dev.zcode.app.desktop", "zcode.desktop"}},
        {"com.google.antigravity", {"com.google.antigravity.desktop", "antigravity.desktop"}},
        {"com.kimi.code.desktop", {"com.kimi.code.desktop.desktop", "kimi-code.desktop", "kimi-code-desktop.desktop"}},
    };
    return ids;
}

}  // namespace

AgentAppLocator::AgentAppLocator() {
    const auto environment = CurrentProcess::environment();
    auto value = [&](const char* name) {
        auto found = environment.find(name);
        return found == environment.end() ? std::string() : found->second;
    };
    const auto dataHome = value("XDG_DATA_HOME");
    applicationFolders_.push_back((dataHome.empty() || dataHome.front() != '/' ? AppPaths::home() / ".local/share"
                                                                                 : fs::path(dataHome)) /
                                  "applications");
    auto dataDirs = splitPaths(value("XDG_DATA_DIRS"));
    if (dataDirs.empty()) dataDirs = {"/usr/local/share", "/usr/share"};
    for (const auto& dir : dataDirs) applicationFolders_.push_back(dir / "applications");
    searchPath_ = splitPaths(value("PATH"));
}

std::vector<fs::path> AgentAppLocator::searchPathFromEnvironment() {
    const auto environment = CurrentProcess::environment();
    auto path = environment.find("PATH");
    return path == environment.end() ? std::vector<fs::path>{} : splitPaths(path->second);
}

std::optional<fs::path> AgentAppLocator::executable(const std::string& name, const std::vector<fs::path>& folders) {
    for (const auto& folder : folders)
        if (CurrentProcess::canExecute(folder / name)) return folder / name;
    return std::nullopt;
}

AgentAppLocator::AgentAppLocator(std::vector<fs::path> applicationFolders, std::vector<fs::path> searchPath)
    : applicationFolders_(std::move(applicationFolders)), searchPath_(std::move(searchPath)) {}

std::optional<std::string> AgentAppLocator::appIdentifier(const AgentKind& kind) {
    if (kind == AgentKind::codex) return "com.openai.codex";
    if (kind == AgentKind::zcode) return "dev.zcode.app";
    if (kind == AgentKind::antigravity) return "com.google.antigravity";
    if (kind == AgentKind::kimiCode) return "com.kimi.code.desktop";
    return std::nullopt;
}

std::optional<fs::path> AgentAppLocator::execTarget(const std::string& exec) const {
    const auto name = program(exec);
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (name.front() != '/' || !CurrentProcess::canExecute(name)) return std::nullopt;
        return fs::path(name);
    }
    return executable(name, searchPath_);
}

std::optional<AgentAppLocator::Found> AgentAppLocator::find(const std::string& appIdentifier) const {
    auto ids = desktopIDs().find(appIdentifier);
    if (ids == desktopIDs().end()) return std::nullopt;
    for (const auto& id : ids->second) {
        for (const auto& folder : applicationFolders_) {
            auto file = readBoundedRegularFile(folder / id, desktopFileLimit);
            if (!file) continue;
            auto exec = execLine(file->bytes);
            // The most personal entry of a name wins, even when it hides the app.
            if (!exec) break;
            if (auto target = execTarget(*exec)) return Found{id, *target};
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AgentAppLocator::version(const fs::path& location) {
    if (auto found = packageVersion(location.parent_path())) return found;
    std::error_code error;
    const auto resolved = fs::canonical(location, error);
    if (error || resolved == location) return std::nullopt;
    return packageVersion(resolved.parent_path());
}

}  // namespace vazadar
