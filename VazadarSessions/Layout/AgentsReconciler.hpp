#pragma once
// Asks the Claude Code command line at a fixed interval which agent sessions are alive
// ("agents --json") and hands the decoded rows, or why there are none, to its owner.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VazadarSessions/Records/RegistryRow.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

struct ReconcilerError {
    enum class Kind { launchFailed, exitStatus, timedOut, unparsable };
    Kind kind = Kind::unparsable;
    std::string description;  // launchFailed: the system's description of the launch error
    int32_t status = 0;       // exitStatus: the termination status

    static ReconcilerError launchFailed(std::string description) { return {Kind::launchFailed, std::move(description), 0}; }
    static ReconcilerError exitStatus(int32_t status) { return {Kind::exitStatus, {}, status}; }
    static ReconcilerError timedOut() { return {Kind::timedOut, {}, 0}; }
    static ReconcilerError unparsable() { return {Kind::unparsable, {}, 0}; }

    bool operator==(const ReconcilerError&) const = default;
};

class AgentsReconciler : public std::enable_shared_from_this<AgentsReconciler> {
public:
    using RunResult = std::expected<std::string, ReconcilerError>;
    using Runner = std::function<RunResult()>;
    using Result = std::expected<std::vector<RegistryRow>, ReconcilerError>;
    using ResultHandler = std::function<void(Result)>;

    static constexpr double firstRunDelay = 0.5;

    static std::shared_ptr<AgentsReconciler> make(Runner runner, double interval, ResultHandler onResult,
                                                  double firstDelay = firstRunDelay);
    ~AgentsReconciler();

    // Asynchronously on the queue: starts the timer unless one runs (first run after the first
    // delay).
    void start();
    // Asynchronously on the queue: stops the timer, if any.
    void stop();

    // Runs the command line once with "agents --json" and returns its standard output, cut to
    // outputLimit bytes. Blocks the calling thread; once the command exits, what it left open
    // (a grandchild holding the pipe) is read for at most `drainGrace` seconds.
    static RunResult run(const std::filesystem::path& executable, int64_t outputLimit, double timeout,
                         double drainGrace = 2);

    SerialQueue& queue() { return queue_; }

private:
    AgentsReconciler(Runner runner, double interval, ResultHandler onResult, double firstDelay);
    void tick();
    static void scheduleNext(const std::weak_ptr<AgentsReconciler>& weak, uint64_t generation, double delay);

    Runner runner_;
    double interval_;
    double firstDelay_;
    ResultHandler onResult_;
    SerialQueue queue_;
    // Queue-confined timer state.
    std::shared_ptr<QueueTimer> timer_;
    uint64_t generation_ = 0;
};

}  // namespace vazadar
