#pragma once
// Whether the Codex desktop app's engine runs, and since when: the engine executable inside an
// app bundle, started from that bundle's main-executable folder. It remembers the engine it
// found and the app processes that host engines, and walks the whole process table at most
// once every 30 seconds while no engine runs. Guarded by its own lock; any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

class CodexEngineProbe {
public:
    static constexpr double walkInterval = 30;
    static constexpr size_t bundleCacheLimit = 512;

    // One process instance: a reused id with another start time is another process.
    struct Stamp {
        int32_t pid = 0;
        Date startedAt;
        bool operator==(const Stamp&) const = default;
    };

    struct Scan {
        std::optional<Stamp> engine;
        std::vector<Stamp> hosts;
        bool operator==(const Scan&) const = default;
    };

    // Where the engine sits inside the app bundle.
    struct Layout {
        std::string engineSuffix = "/Contents/Resources/codex-cli/CodexCLI.app/Contents/MacOS/codex";
        std::string bundleSuffix = ".app";
        std::string mainFolder = "/Contents/MacOS/";
    };

    struct Seams {
        std::function<Scan()> scan;
        std::function<std::optional<Stamp>(const Stamp& host)> engine;
        std::function<bool(const Stamp&)> alive;
        std::function<bool(const Stamp&)> isEngine;
    };

    // Seams left empty take the defaults on the real process table.
    CodexEngineProbe();
    CodexEngineProbe(std::function<Date()> now, Seams seams, Layout layout);
    CodexEngineProbe(const CodexEngineProbe&) = delete;
    CodexEngineProbe& operator=(const CodexEngineProbe&) = delete;

    CodexEngineStatus status();

    // A Codex app at `bundlePath` was launched: the next call walks at once.
    void noteLaunchedApplication(const std::string& bundlePath);

    // The default seams.
    Scan defaultScan();
    std::optional<Stamp> engineAmongChildren(const Stamp& host) const;
    static bool isAlive(const Stamp& stamp);
    bool isEngine(const Stamp& stamp) const;
    // Whether the bundle carries the engine executable; cached up to 512 bundles.
    bool isCodexAppBundle(const std::string& bundlePath);

    int64_t scanCount() const;
    int64_t launches() const;

private:
    struct Facts {
        int32_t parent = 0;
        Date startedAt;
    };
    static std::optional<Facts> facts(int32_t pid);
    // The engine test on a process with its parent.
    bool passesEngineTest(const std::string& path, int32_t parent) const;

    std::function<Date()> now_;
    Seams seams_;
    Layout layout_;

    mutable std::mutex lock_;
    std::optional<Stamp> cached_;
    std::vector<Stamp> hosts_;
    std::optional<Date> lastMiss_;
    int64_t launches_ = 0;
    int64_t scanCount_ = 0;

    std::mutex bundleLock_;
    std::map<std::string, bool> bundles_;
};

}  // namespace vazadar
