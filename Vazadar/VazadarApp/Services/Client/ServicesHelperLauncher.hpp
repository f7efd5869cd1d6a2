#pragma once
// The application's keeper of vazadar-services: finds the helper in the install, adopts a
// helper that answers on the services socket, replaces one of its own kind that is stale or
// speaks another version, leaves a foreign one alone, and otherwise starts the helper as a
// child of its own session. After each check it installs or refreshes the launcher script
// through which agents start vazadar-mcp. Everything runs on the launcher's own queue.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vazadar {

class SerialQueue;

// The launcher's waits, shortened by tests.
struct ServicesHelperLauncherTiming {
    double stopWait = 12;
    double startWait = 5;
    int probeReplyMs = 3000;
    double stopPoll = 0.1;
    double startPoll = 0.05;
};

class ServicesHelperLauncher {
public:
    struct ProbeResult {
        enum class Kind { answering, mismatch, notAnswering };
        Kind kind = Kind::notAnswering;
        std::optional<int32_t> peer;
        bool operator==(const ProbeResult&) const = default;
    };
    using Timing = ServicesHelperLauncherTiming;

    // `installPrefix`: the install the application runs from (bin/, libexec/vazadar/, share/vazadar/).
    ServicesHelperLauncher(std::filesystem::path installPrefix, std::filesystem::path servicesDirectory,
                           std::string productVersion, Timing timing = {});
    ~ServicesHelperLauncher();

    // Queues checkAndStart, then installMCPLauncher, then `completion` with the check's
    // message, all on the launcher's queue; returns at once.
    void ensureRunning(std::function<void(std::string)> completion = {});

    // On the launcher's queue only.
    std::string checkAndStart();
    ProbeResult probe();
    std::string start();
    void installMCPLauncher();

    static bool isOwnHelperProcess(int32_t pid);
    static bool isStale(int32_t pid, const std::filesystem::path& helperExecutable);

    std::filesystem::path helperExecutable() const;
    std::filesystem::path mcpExecutable() const;
    std::filesystem::path launcherTemplate() const;
    std::filesystem::path socketPath() const;
    std::filesystem::path installedLauncher() const;
    SerialQueue& queue() { return *queue_; }
    // The helper this launcher started last (on the queue).
    std::optional<int32_t> childProcessID() const { return child_; }

private:
    void waitForExit(int32_t pid);
    bool childRunning();

    const std::filesystem::path prefix_;
    const std::filesystem::path servicesDirectory_;
    const std::string productVersion_;
    const Timing timing_;
    std::optional<int32_t> child_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
