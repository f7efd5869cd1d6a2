#pragma once
// Runs one child process to completion and collects what it wrote.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct ProcessOutput {
    int32_t status = 0;  // exit code, or the signal number when killed by a signal
    std::string stdout;
    std::string stderr;
    bool timedOut = false;
    // The child's pid; 0 when none was started.
    int32_t pid = 0;
    // Both streams reached their end (false when a grandchild kept one open past the drain).
    bool outputComplete = true;

    // Both streams trimmed, empty ones dropped, joined with one newline.
    std::string combinedText() const;
    bool operator==(const ProcessOutput&) const = default;
};

struct ProcessRunnerError {
    enum class Kind { launchFailed };
    Kind kind = Kind::launchFailed;
    std::string path;
    std::string reason;

    // "Could not start <path>: <reason>"
    std::string description() const { return "Could not start " + path + ": " + reason; }
    bool operator==(const ProcessRunnerError&) const = default;
};

struct ProcessRunRequest {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // When given, the child's whole environment; otherwise it inherits ours.
    std::optional<std::map<std::string, std::string>> environment;
    // When given, written to the child's standard input, which is then closed; else /dev/null.
    std::optional<std::string> input;
    double timeout = 30;
    std::function<bool()> shouldCancel;
    // Bytes kept of each stream; the rest is read and dropped so the child never blocks.
    size_t maxOutputBytes = SIZE_MAX;
    // Seconds from SIGTERM to SIGKILL, and for reading what is left once the child exits.
    double terminateGrace = 2;
    double readerGrace = 2;
};

namespace ProcessRunner {

// Occupies the calling thread. The child runs in its own process group; on time-out or
// cancellation the group gets SIGTERM, then SIGKILL after `terminateGrace`. Output is read with
// poll on this thread, so a grandchild that keeps a pipe open costs nothing once the
// `readerGrace` drain ends.
std::expected<ProcessOutput, ProcessRunnerError> runBlocking(const ProcessRunRequest& request);

// Runs the blocking form on its own thread.
std::future<std::expected<ProcessOutput, ProcessRunnerError>> run(ProcessRunRequest request);

}  // namespace ProcessRunner

}  // namespace vazadar
