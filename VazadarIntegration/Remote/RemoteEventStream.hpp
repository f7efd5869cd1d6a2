#pragma once
// One remote host's hook events: a long-running ssh process whose standard input carries the
// reader program and whose standard output carries one record per line. Lines are budgeted,
// decoded and handed to `onEvent`; when the process ends a new one starts after a back-off,
// until the stream is stopped. Everything happens on the stream's own queue, and every
// callback, timer and retry carries the generation it was made for, so nothing of an
// earlier process touches the current one.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/RemoteEventStreaming.hpp"
#include "VazadarIntegration/Remote/RemoteEventBudget.hpp"
#include "VazadarIntegration/Remote/RemoteLineSplitter.hpp"
#include "VazadarIntegration/Remote/RemoteStreamTiming.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Process/StreamingProcess.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

class RemoteEventStream final : public RemoteEventStreaming {
public:
    using Timing = RemoteStreamTiming;
    using Clock = std::function<double()>;

    // `clock` empty: seconds of the steady clock.
    RemoteEventStream(std::string alias, std::filesystem::path executable, std::vector<std::string> arguments,
                      std::optional<std::string> inputScript, Timing timing = {}, Clock clock = {});
    ~RemoteEventStream() override;
    RemoteEventStream(const RemoteEventStream&) = delete;
    RemoteEventStream& operator=(const RemoteEventStream&) = delete;

    void setOnEvent(std::function<void(HookEvent)> handler) override;
    void setOnStateChange(std::function<void(RemoteStreamState)> handler) override;
    void start() override;
    void stop() override;

    const std::string& host() const { return alias_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::optional<std::string>& inputScript() const { return inputScript_; }
    RemoteStreamState state();
    int dropped();

private:
    void launch();
    void consumeStdout(uint64_t generation, std::string_view bytes);
    void stderrEnded(uint64_t generation);
    void stdoutEnded(uint64_t generation);
    void exited(uint64_t generation, int32_t status);
    void finish(uint64_t generation);
    void scheduleRetry(std::string reason, double runTime);
    void tearDown();
    void moveTo(RemoteStreamState state);
    bool current(uint64_t generation) const { return generation == generation_ && running_; }

    std::string alias_;
    std::filesystem::path executable_;
    std::vector<std::string> arguments_;
    std::optional<std::string> inputScript_;
    Timing timing_;
    Clock clock_;

    std::unique_ptr<StreamingProcess> process_;
    uint64_t generation_ = 0;
    bool running_ = false;
    double launchedAt_ = 0;
    RemoteLineSplitter splitter_;
    std::string stderrTail_;
    bool stdoutEnded_ = false;
    bool stderrEnded_ = false;
    std::optional<int32_t> exitStatus_;
    RemoteStreamState state_ = RemoteStreamState::stopped();
    int dropped_ = 0;
    RemoteEventBudget budget_;
    std::function<void(HookEvent)> onEvent_;
    std::function<void(RemoteStreamState)> onStateChange_;
    // Last: stopped first in the destructor's body, destroyed last.
    SerialQueue queue_;
};

}  // namespace vazadar
