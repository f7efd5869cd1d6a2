#pragma once
// Finds the running ZCode desktop app and dates its engine: the earliest process among the
// app's children and grandchildren whose first argument begins with "zcode-cli". The app's main
// process is recognised by its executable path (verdicts cached by path, at most 256); the app
// found is remembered while it stays the same process, and while it is absent the process table
// is walked at most once every 30 seconds. One lock guards the fields; never held across a
// process query. Any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeEngineStatus.hpp"

namespace vazadar {

class ZCodeEngineProbe {
public:
    static constexpr double rescanInterval = 30;
    static constexpr size_t verdictLimit = 256;
    static constexpr const char* appIdentifier = "dev.zcode.app";

    struct FoundApp {
        int32_t pid = 0;
        Date startedAt;
        bool operator==(const FoundApp&) const = default;
    };

    struct Options {
        std::function<Date()> now{};
        // Replaces the process-table walk.
        std::function<std::optional<FoundApp>()> scanner{};
        // Whether the executable at this path is ZCode's desktop app.
        std::function<bool(const std::string& executablePath)> isAppExecutable{};
    };

    // Recognises the app by the last component of its executable path.
    static std::function<bool(const std::string&)> executableNamed(std::vector<std::string> names);
    // The executable names ZCode's desktop app runs under: "zcode", "ZCode".
    static std::function<bool(const std::string&)> defaultAppTest();

    explicit ZCodeEngineProbe(Options options);
    ZCodeEngineProbe(const ZCodeEngineProbe&) = delete;
    ZCodeEngineProbe& operator=(const ZCodeEngineProbe&) = delete;

    ZCodeEngineStatus status();
    std::optional<FoundApp> runningApp();
    // An application with this identifier was launched: the next call scans at once.
    void noteLaunch(const std::string& identifier);

    // The first process in the table whose executable passes the app test and whose parent is
    // not the same program (the main one of a multi-process app).
    std::optional<FoundApp> scanForApp();
    bool isAppExecutable(const std::string& path);

    int64_t scanCount() const;
    int64_t launches() const;
    size_t rememberedVerdicts() const;

private:
    bool shouldScan(Date now) const;

    Options options_;
    mutable std::mutex lock_;
    std::optional<FoundApp> cachedApp_;
    std::map<std::string, bool> verdicts_;
    std::optional<Date> lastMiss_;
    int64_t launches_ = 0;
    int64_t scanCount_ = 0;
};

// The first string of /proc/<pid>/cmdline (argv[0] as the process was started).
std::optional<std::string> processFirstArgument(int32_t pid);
// The earliest date; nothing for an empty list.
std::optional<Date> earliestDate(const std::vector<Date>& dates);

}  // namespace vazadar
