#include "VazadarIntegration/Remote/RemoteEventStream.hpp"

#include <chrono>

#include "VazadarIntegration/Remote/RemoteEventDecoder.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr size_t stderrKeep = 1024;
constexpr size_t stderrLimit = 2048;

}  // namespace

RemoteEventStream::RemoteEventStream(std::string alias, std::filesystem::path executable,
                                     std::vector<std::string> arguments, std::optional<std::string> inputScript,
                                     Timing timing, Clock clock)
    : alias_(std::move(alias)),
      executable_(std::move(executable)),
      arguments_(std::move(arguments)),
      inputScript_(std::move(inputScript)),
      timing_(timing),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)),
      queue_("vazadar.remote." + alias_) {}

RemoteEventStream::~RemoteEventStream() {
    queue_.sync([this] {
        running_ = false;
        ++generation_;
        tearDown();
    });
    // Work still queued (late pipe pieces, timers) is dropped unrun.
    queue_.stop();
}

void RemoteEventStream::setOnEvent(std::function<void(HookEvent)> handler) {
    queue_.sync([&] { onEvent_ = std::move(handler); });
}

void RemoteEventStream::setOnStateChange(std::function<void(RemoteStreamState)> handler) {
    queue_.sync([&] { onStateChange_ = std::move(handler); });
}

RemoteStreamState RemoteEventStream::state() {
    return queue_.sync([this] { return state_; });
}

int RemoteEventStream::dropped() {
    return queue_.sync([this] { return dropped_; });
}

void RemoteEventStream::start() {
    queue_.async([this] {
        if (running_) return;
        running_ = true;
        launch();
    });
}

void RemoteEventStream::stop() {
    queue_.sync([this] {
        if (!running_) return;
        running_ = false;
        ++generation_;
        tearDown();
        moveTo(RemoteStreamState::stopped());
    });
}

void RemoteEventStream::moveTo(RemoteStreamState state) {
    VAZADAR_DCHECK_ON(queue_);
    if (state == state_) return;
    state_ = state;
    if (onStateChange_) onStateChange_(std::move(state));
}

void RemoteEventStream::launch() {
    VAZADAR_DCHECK_ON(queue_);
    uint64_t generation = ++generation_;
    splitter_.reset();
    stderrTail_.clear();
    stdoutEnded_ = stderrEnded_ = false;
    exitStatus_.reset();
    StreamingProcess::Handlers handlers;
    handlers.onStdout = [this, generation](std::string_view bytes) {
        queue_.async([this, generation, bytes = std::string(bytes)] { consumeStdout(generation, bytes); });
    };
    handlers.onStdoutEnd = [this, generation] { queue_.async([this, generation] { stdoutEnded(generation); }); };
    handlers.onStderr = [this, generation](std::string_view bytes) {
        queue_.async([this, generation, bytes = std::string(bytes)] {
            if (!current(generation)) return;
            stderrTail_ += bytes;
            if (stderrTail_.size() > stderrLimit) stderrTail_.erase(0, stderrTail_.size() - stderrKeep);
        });
    };
    handlers.onStderrEnd = [this, generation] { queue_.async([this, generation] { stderrEnded(generation); }); };
    handlers.onExit = [this, generation](int32_t status) {
        queue_.async([this, generation, status] { exited(generation, status); });
    };
    moveTo(RemoteStreamState::connecting());
    launchedAt_ = clock_();
    auto started = StreamingProcess::start(executable_, arguments_, inputScript_, std::move(handlers));
    if (!started) {
        scheduleRetry("could not start " + executable_.string() + ": " + started.error(), 0);
        return;
    }
    process_ = std::move(*started);
    queue_.asyncAfter(timing_.connectedAfter, [this, generation] {
        if (current(generation) && state_ == RemoteStreamState::connecting()) moveTo(RemoteStreamState::connected());
    });
}

void RemoteEventStream::consumeStdout(uint64_t generation, std::string_view bytes) {
    VAZADAR_DCHECK_ON(queue_);
    if (!current(generation)) return;
    if (state_ == RemoteStreamState::connecting()) moveTo(RemoteStreamState::connected());
    splitter_.feed(
        bytes,
        [&](std::string_view line) {
            if (budget_.admit(line.size(), clock_())) {
                if (auto event = RemoteEventDecoder::decode(line, alias_, Date::now())) {
                    if (onEvent_) onEvent_(std::move(*event));
                } else {
                    ++dropped_;
                }
            } else {
                ++dropped_;
            }
            return current(generation);
        },
        [&] { ++dropped_; });
}

void RemoteEventStream::stdoutEnded(uint64_t generation) {
    VAZADAR_DCHECK_ON(queue_);
    if (!current(generation)) return;
    stdoutEnded_ = true;
    if (stderrEnded_ && exitStatus_) finish(generation);
}

void RemoteEventStream::stderrEnded(uint64_t generation) {
    VAZADAR_DCHECK_ON(queue_);
    if (!current(generation)) return;
    stderrEnded_ = true;
    if (stdoutEnded_ && exitStatus_) finish(generation);
}

void RemoteEventStream::exited(uint64_t generation, int32_t status) {
    VAZADAR_DCHECK_ON(queue_);
    if (!current(generation)) return;
    exitStatus_ = status;
    if (stdoutEnded_ && stderrEnded_) {
        finish(generation);
        return;
    }
    queue_.asyncAfter(timing_.exitGrace, [this, generation] {
        if (current(generation) && exitStatus_) finish(generation);
    });
}

void RemoteEventStream::finish(uint64_t generation) {
    VAZADAR_DCHECK_ON(queue_);
    if (!current(generation) || !exitStatus_) return;
    int32_t status = *exitStatus_;
    ++generation_;
    std::string reason(unicode::trimWhitespaceAndNewlines(unicode::sanitizeUTF8(stderrTail_)));
    tearDown();
    if (reason.empty()) reason = "ssh exited with status " + std::to_string(status);
    scheduleRetry(std::move(reason), clock_() - launchedAt_);
}

void RemoteEventStream::scheduleRetry(std::string reason, double runTime) {
    VAZADAR_DCHECK_ON(queue_);
    double delay = timing_.backoff.delayAfter(runTime);
    moveTo(RemoteStreamState::disconnected(delay, std::move(reason)));
    uint64_t generation = generation_;
    queue_.asyncAfter(delay, [this, generation] {
        if (running_ && generation_ == generation) launch();
    });
}

void RemoteEventStream::tearDown() {
    VAZADAR_DCHECK_ON(queue_);
    // Joins the reader: pieces it already queued find the generation advanced.
    process_.reset();
    exitStatus_.reset();
    splitter_.reset();
}

}  // namespace vazadar
