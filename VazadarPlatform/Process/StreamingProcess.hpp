#pragma once
// A long-running child whose standard output and error arrive in pieces as they are written.
// The child runs in its own process group; `input`, when given, is written to its standard
// input from a thread of its own and the pipe closed. Callbacks come on the reader thread,
// in order: pieces of either stream, the end of each stream, and the exit status, which may
// come before the streams end when a grandchild keeps them open.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vazadar {

class StreamingProcess {
public:
    struct Handlers {
        std::function<void(std::string_view)> onStdout;
        std::function<void()> onStdoutEnd;
        std::function<void(std::string_view)> onStderr;
        std::function<void()> onStderrEnd;
        // The exit code, or the signal number when killed by one.
        std::function<void(int32_t)> onExit;
    };

    // The error is strerror's text of the failed spawn.
    static std::expected<std::unique_ptr<StreamingProcess>, std::string> start(
        const std::filesystem::path& executable, const std::vector<std::string>& arguments,
        std::optional<std::string> input, Handlers handlers);

    // Terminates the group and joins the threads; no callback runs after it returns. Must not
    // be called from a callback.
    ~StreamingProcess();
    StreamingProcess(const StreamingProcess&) = delete;
    StreamingProcess& operator=(const StreamingProcess&) = delete;

    int32_t pid() const { return pid_; }
    // SIGTERM to the group, SIGKILL after `grace` seconds, until the child is reaped.
    void terminate(double grace = 1);

private:
    StreamingProcess() = default;
    void readLoop(int stdoutFD, int stderrFD);

    int32_t pid_ = -1;
    Handlers handlers_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> reaped_{false};
    int wakeFD_[2] = {-1, -1};
    std::thread reader_;
    std::thread writer_;
};

}  // namespace vazadar
