#pragma once
// Finds the running Antigravity app in the process table. Electron's helper processes share
// the app's executable, so the main process is the one without a "--type=" argument; the
// verdict is cached per (pid, start time). Whether the app runs is answered from the main
// process last found while it lives, else from a scan at most every few seconds. The install folder is the executable's folder; the
// language server's place in it and the file holding the version are settings.
#include <cstdint>
#include <filesystem>
#include <functional>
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
        // Seconds between two scans for `isRunning` while no main process is known.
        double rescanInterval = 3;
        // Monotonic seconds.
        std::function<double()> clock;
    };

    static constexpr size_t versionFileLimit = 1024 * 1024;

    explicit AntigravityApplication(Settings settings);

    const Settings& settings() const { return settings_; }
    // The app's main processes owned by this user, ascending.
    std::vector<int32_t> mainProcessIDs() const;
    bool isMainProcess(int32_t pid) const;
    // Whether a main process runs: the one last found while it lives on (the same pid and start
    // time), else what a scan finds; without one known, a scan at most every `rescanInterval`.
    bool isRunning() const;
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
    mutable std::mutex runningLock_;
    // The main process last found: pid and start time.
    mutable std::optional<std::pair<int32_t, uint64_t>> running_;
    mutable std::optional<double> lastScan_;
};

}  // namespace vazadar
