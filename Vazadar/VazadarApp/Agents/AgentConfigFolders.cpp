#include "Vazadar/VazadarApp/Agents/AgentConfigFolders.hpp"

#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"

namespace vazadar {

namespace {

const std::string dot = "  \u00B7  ";

std::string value(const AgentConfigFolders::Environment& environment, const char* name) {
    auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

}  // namespace

AgentConfigFolders::Environment AgentConfigFolders::processEnvironment() { return CurrentProcess::environment(); }

std::string AgentConfigFolders::claudeConfigDirectoryDisplay(const Environment& environment) {
    auto folder = value(environment, "CLAUDE_CONFIG_DIR");
    if (folder.empty()) return "~/.claude";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return PopoverText::abbreviatingWithTilde(folder);
}

std::string AgentConfigFolders::codexHomeDisplay(const Environment& environment) {
    auto folder = value(environment, "CODEX_HOME");
    return folder.empty() ? "~/.codex" : PopoverText::abbreviatingWithTilde(folder);
}

std::string AgentConfigFolders::zcodeStorageDisplay(const Environment& environment) {
    auto folder = value(environment, "ZCODE_STORAGE_DIR");
    return folder.empty() ? "~/.zcode" : PopoverText::abbreviatingWithTilde(folder);
}

std::string AgentConfigFolders::supportFolderDisplay() {
    return PopoverText::abbreviatingWithTilde(AppPaths::applicationSupport().string());
}

std::vector<std::string> AgentConfigFolders::integrationDetail(const AgentKind& kind, std::string_view supportFolder,
                                                               std::string_view variant,
                                                               const Environment& environment) {
    const std::string s(supportFolder), n(variant);
    if (kind == AgentKind::claudeCode)
        return {claudeConfigDirectoryDisplay(environment) + "/settings.json" + dot + "enables " + n + "@" + n,
                s + "/claude-plugin/"};
    if (kind == AgentKind::codex)
        return {codexHomeDisplay(environment) + "/hooks.json" + dot +
                    std::to_string(HookEventName::codexEvents().size()) + " hook groups, backup ." + n + "-bak",
                s + "/bin/vazadar-codex-hook", s + "/codex-hooks/*.curl", "config.toml is never written"};
    if (kind == AgentKind::antigravity)
        return {"~/.gemini/config/hooks.json" + dot + "5 observational hooks", s + "/bin/vazadar-antigravity-hook",
                s + "/antigravity-hooks/*.curl"};
    if (kind == AgentKind::kimiCode)
        return {"~/.kimi-code/config.toml" + dot + "12 observational hooks", s + "/bin/vazadar-kimi-hook",
                s + "/kimi-hooks/*.curl"};
    return {};
}

}  // namespace vazadar
