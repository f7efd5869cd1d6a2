#pragma once
// The native half of Spawn: launches the runs the domain core hands out, supervises their
// processes every 2 seconds, enforces time limits and aborts, reports every end back to the
// core, relays apply steps, and after a restart ends what an earlier helper left behind. All
// state lives on its own serial queue.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Spawn/PreparedSpawn.hpp"
#include "VazadarServiceHost/Spawn/ProcessHost.hpp"
#include "VazadarServiceHost/Spawn/ProviderInstall.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchLauncher.hpp"
#include "VazadarServiceHost/Spawn/SpawnLaunch.hpp"
#include "VazadarServiceHost/Spawn/SpawnLaunchFailure.hpp"
#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"
#include "VazadarServiceHost/Spawn/SpawnRecord.hpp"
#include "VazadarServiceHost/Spawn/TerminationOutcome.hpp"
#include "VazadarServiceHost/Spawn/TerminationPolicy.hpp"

namespace vazadar {

class CoreRuntime;

class SpawnSupervisorDriver final : public SpawnDispatchLauncher, public std::enable_shared_from_this<SpawnSupervisorDriver> {
public:
    // One operation to the core's spawn supervisor with its payload text; nothing on failure.
    using SupervisorCall = std::function<std::optional<JSONValue>(const std::string& operation, const std::string& payload)>;
    // One request into the core as the run's attempt peer; nothing on failure.
    using AttemptCall =
        std::function<std::optional<JSONValue>(const std::string& credential, const std::string& method, const JSONValue& params)>;
    using AuthorizeAndSpawn = std::function<std::expected<SpawnRecord, SpawnLaunchFailure>(const SpawnLaunch&, const PreparedSpawn&)>;

    struct Settings {
        SupervisorCall supervisorCall;
        AttemptCall attempt;
        AuthorizeAndSpawn authorizeAndSpawn;
        std::string realHome;
        std::map<std::string, std::string> inheritedEnvironment;
        std::filesystem::path servicesDirectory;
        std::filesystem::path runRoot;
        std::string user;
        std::function<void(const std::string&)> log;
        // Empty: the providers installed below `realHome`.
        std::function<std::vector<ProviderInstall>()> discover;
        SpawnLauncher::SandboxContext sandbox;
        TerminationPolicy terminationPolicy = TerminationPolicy::standard;
        double tickSeconds = 2.0;
        // Wall clock in milliseconds; empty: the system's.
        std::function<int64_t()> wallMs;
        // Empty: queue label of the application prefix + ".services.spawn".
        std::string queueLabel;
    };

    static std::shared_ptr<SpawnSupervisorDriver> create(Settings settings);
    ~SpawnSupervisorDriver() override;

    // The host's closures over the core runtime.
    static SupervisorCall supervisorCallFor(CoreRuntime& runtime);
    static AttemptCall attemptCallFor(CoreRuntime& runtime);
    static AuthorizeAndSpawn authorizeAndSpawnFor(CoreRuntime& runtime);

    // Gives the launch's start action back to the core and runs `body` within the same hold of
    // the core's queue when the core allows it.
    static std::expected<SpawnRecord, SpawnLaunchFailure> consumeAction(CoreRuntime& runtime, const SpawnLaunch& launch,
                                                                        const std::function<std::expected<SpawnRecord, SpawnLaunchFailure>()>& body);
    // The same for an abort: the TERM goes out inside the hold; waiting and KILL come after it.
    // Nothing when the action is no abort or the core refused; an error when the call failed.
    static std::expected<std::optional<ProcessHost::TerminationRequest>, std::string> consumeAbortAction(
        const SpawnDispatchAction& action, CoreRuntime& runtime, const SpawnRecord& record);

    void start();
    void requestLaunch() override;
    void abortLiveRun(const SpawnDispatchAction& action, CoreRuntime& runtime) override;
    void applySteps(const std::string& applyId, const JSONValue& first) override;
    // Ends every live run in parallel and reports it; returns when all are handled.
    void stopAllRuns() override;
    void recoverAndRequestLaunch();
    std::vector<std::string> liveAttemptIds();

private:
    friend class SpawnSupervisorDriverTestAccess;
    struct LiveRun {
        SpawnLaunch launch;
        SpawnRecord record;
        std::filesystem::path outputPath;
        std::string workspace;
        int64_t deadlineMs = 0;
    };

    explicit SpawnSupervisorDriver(Settings settings);
    std::optional<JSONValue> supervise(const std::string& operation, const JSONValue& payload);
    int64_t wallNow() const;
    void recover();
    void tick();
    void superviseLiveRuns();
    void launchNext();
    void launch(const SpawnLaunch& launch, const std::vector<ProviderInstall>& installs);
    void reportLaunchFailed(const std::string& attemptId, const std::string& reason);
    void finishRun(const std::string& attemptId, const LiveRun& run, std::optional<int32_t> exitCode,
                   const std::optional<std::string>& outcome, bool terminationUnconfirmed);
    void reportWorkspace(const std::string& attemptId, const LiveRun& run);
    bool terminateAfterRestart(const std::string& attemptId, const SpawnRecord& record);
    void relaySteps(const std::string& applyId, JSONValue step);
    std::filesystem::path ledgerDirectory() const { return settings_.servicesDirectory / "spawn-process-ledger"; }

    Settings settings_;
    std::unique_ptr<SerialQueue> queue_;
    std::map<std::string, LiveRun> live_;
    std::shared_ptr<QueueTimer> timer_;
    int64_t ticks_ = 0;
    bool wantsLaunch_ = true;
    bool recoveryComplete_ = false;
};

}  // namespace vazadar
