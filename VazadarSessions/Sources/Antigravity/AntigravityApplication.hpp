#pragma once
// Finds the running Antigravity app in the process table. Electron's helper processes share
// the app's executable, so the main process is the one without a "--type=" argument; the
// verdict is cached per (pid, start time). The install folder is the executable's folder; the
// language server's place in it and the file holding the version are settings.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vazadar {

class AntigravityApplication {
public:
    struct Settings {
        // The app's executable; without it, any executable named `executableName`.
        std::optional<std::filesystem::path> executablePath;
        std::string executableName = "antigravity";
        // Both relative to the install folder.
        std::filesystem::path languageServerPath = "resources/bin/language_server";
        std::filesystem::path versionFile = "resources/app/package.json";
    };

    static constexpr size_t versionFileLimit = 1024 * 1024;

    explicit AntigravityApplication(Settings settings);

    const Settings& settings() const { return settings_; }
    // The app's main processes owned by this user, ascending.
    std::vector<int32_t> mainProcessIDs() const;
    bool isMainProcess(int32_t pid) const;
    // The folder of the process's executable.
    static std::optional<std::filesystem::path> installFolder(int32_t pid);
    std::filesystem::path languageServer(const std::filesystem::path& install) const;
    // The "version" member of the install's version file, when it is a safe version text.
    std::optional<std::string> version(const std::filesystem::path& install) const;

private:
    bool executableMatches(int32_t pid) const;

    Settings settings_;
    mutable std::mutex lock_;
    mutable std::map<std::pair<int32_t, uint64_t>, bool> verdicts_;
};

}  // namespace vazadar
