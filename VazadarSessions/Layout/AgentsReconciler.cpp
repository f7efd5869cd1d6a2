#include "VazadarSessions/Layout/AgentsReconciler.hpp"

#include <algorithm>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

AgentsReconciler::AgentsReconciler(Runner runner, double interval, ResultHandler onResult, double firstDelay)
    : runner_(std::move(runner)),
      interval_(interval),
      firstDelay_(firstDelay),
      onResult_(std::move(onResult)),
      queue_(std::string(kApplicationIdentifierPrefix) + ".app.sessions.reconciler") {}

AgentsReconciler::~AgentsReconciler() {
    if (timer_) timer_->cancel();
    queue_.stop();
}

std::shared_ptr<AgentsReconciler> AgentsReconciler::make(Runner runner, double interval, ResultHandler onResult,
                                                         double firstDelay) {
    return std::shared_ptr<AgentsReconciler>(
        new AgentsReconciler(std::move(runner), interval, std::move(onResult), firstDelay));
}

void AgentsReconciler::start() {
    std::weak_ptr<AgentsReconciler> weak = weak_from_this();
    queue_.async([weak] {
        auto self = weak.lock();
        if (!self || self->timer_) return;
        const uint64_t generation = ++self->generation_;
        self->timer_ = std::make_shared<QueueTimer>();  // marks the started state until the first firing
        scheduleNext(weak, generation, self->firstDelay_);
    });
}

void AgentsReconciler::stop() {
    std::weak_ptr<AgentsReconciler> weak = weak_from_this();
    queue_.async([weak] {
        auto self = weak.lock();
        if (!self || !self->timer_) return;
        self->timer_->cancel();
        self->timer_.reset();
        ++self->generation_;
    });
}

// One timer per firing, due at a fixed rate from the first firing; a run that overruns its
// interval makes the next firing come at once, without stacking missed ones.
void AgentsReconciler::scheduleNext(const std::weak_ptr<AgentsReconciler>& weak, uint64_t generation, double delay) {
    auto self = weak.lock();
    if (!self) return;
    VAZADAR_DCHECK_ON(self->queue_);
    const double due = monotonicSeconds() + delay;
    self->timer_ = self->queue_.asyncAfter(delay, [weak, generation, due] {
        {
            auto owner = weak.lock();
            if (!owner || owner->generation_ != generation) return;
            owner->tick();
        }
        auto owner = weak.lock();
        if (!owner || owner->generation_ != generation) return;
        const double next = due + owner->interval_;
        scheduleNext(weak, generation, std::max(0.0, next - monotonicSeconds()));
    });
}

void AgentsReconciler::tick() {
    VAZADAR_DCHECK_ON(queue_);
    RunResult output = runner_ ? runner_() : RunResult(std::unexpected(ReconcilerError::launchFailed("no runner")));
    Result result;
    if (!output) {
        result = std::unexpected(output.error());
    } else if (auto rows = RegistryRow::rows(*output)) {
        result = std::move(*rows);
    } else {
        result = std::unexpected(ReconcilerError::unparsable());
    }
    if (onResult_) onResult_(std::move(result));
}

AgentsReconciler::RunResult AgentsReconciler::run(const std::filesystem::path& executable, int64_t outputLimit,
                                                  double timeout, double drainGrace) {
    ProcessRunRequest request;
    request.executable = executable;
    request.arguments = {"agents", "--json"};
    request.timeout = timeout;
    request.maxOutputBytes = outputLimit > 0 ? static_cast<size_t>(outputLimit) : 0;
    request.readerGrace = drainGrace;
    auto output = ProcessRunner::runBlocking(request);
    if (!output) return std::unexpected(ReconcilerError::launchFailed(output.error().description()));
    if (output->timedOut) return std::unexpected(ReconcilerError::timedOut());
    if (output->status != 0) return std::unexpected(ReconcilerError::exitStatus(output->status));
    return std::move(output->stdout);
}

}  // namespace vazadar
