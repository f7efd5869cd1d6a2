#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"

#include <cstdlib>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

namespace fs = std::filesystem;

fs::path AppHostLookups::claudeConfigDirectory(const std::map<std::string, std::string>& environment,
                                               const fs::path& home) {
    auto it = environment.find("CLAUDE_CONFIG_DIR");
    if (it != environment.end() && !it->second.empty()) return fs::path(it->second);
    return home / ".claude";
}

fs::path AppHostLookups::claudeConfigDirectory() {
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv("CLAUDE_CONFIG_DIR")) environment["CLAUDE_CONFIG_DIR"] = value;
    return claudeConfigDirectory(environment, AppPaths::home());
}

std::optional<URL> claudeResumeURL(std::string_view sessionID) {
    constexpr std::string_view prefix = "local_";
    if (!sessionID.starts_with(prefix)) return std::nullopt;
    const auto rest = sessionID.substr(prefix.size());
    if (rest.empty() || rest.size() > 64) return std::nullopt;
    for (char ch : rest) {
        const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
        if (!allowed) return std::nullopt;
    }
    return URL::fromString("claude://code/continue?session=" + std::string(sessionID));
}

std::optional<std::string> hostAppBundleIdentifier(const AgentKind& agent) {
    if (agent == AgentKind::codex) return "com.openai.codex";
    if (agent == AgentKind::zcode) return "dev.zcode.app";
    if (agent == AgentKind::antigravity) return "com.google.antigravity";
    if (agent == AgentKind::kimiCode) return "com.kimi.code.desktop";
    return std::nullopt;
}

bool runningFromAppBundle(const fs::path& executable) {
    if (executable.filename() != "vazadar") return false;
    const auto bin = executable.parent_path();
    if (bin.filename() != "bin") return false;
    std::error_code ec;
    return fs::is_directory(bin.parent_path() / "share" / "vazadar", ec);
}

bool runningFromAppBundle() {
    std::error_code ec;
    const auto executable = fs::read_symlink("/proc/self/exe", ec);
    return !ec && runningFromAppBundle(executable);
}

std::unordered_map<PadTileLayout, std::set<int64_t>> phoneImageKeys(const PhonePadStatus& status) {
    if (!status.imageKeys && status.stateWanted) return {};
    if (!status.imageKeys && status.layouts.empty() && status.connected >= 1)
        return {{PadTileLayout::standard, {0, 1, 2, 3, 4, 5, 6, 7, 8}}};
    auto keys = status.effectiveImageKeys();
    std::erase_if(keys, [](const auto& entry) { return entry.second.empty(); });
    return keys;
}

void saveAllowedExternalFingerprints(const std::map<std::string, std::string>& fingerprints, PreferencesStore& defaults) {
    JSON dictionary = JSON::object();
    for (const auto& [agent, fingerprint] : fingerprints) dictionary[agent] = fingerprint;
    defaults.set("allowedExternalFingerprints", std::move(dictionary));
}

}  // namespace vazadar
