#pragma once
// Facts about the running process.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace vazadar::CurrentProcess {

int32_t id();
// The process environment as name to value.
std::map<std::string, std::string> environment();
// Whether this process may execute `path` (access(2) with X_OK).
bool canExecute(const std::filesystem::path& path);
// Whether this process may write `path` (access(2) with W_OK).
bool canWrite(const std::filesystem::path& path);
// The real user id.
uint32_t userID();

// Blocks SIGINT, SIGTERM and SIGPIPE on the calling thread; threads started later inherit
// the mask. Call before starting any.
void blockTerminationSignals();
// Waits until SIGINT or SIGTERM arrives (blocked by blockTerminationSignals).
void waitForTerminationSignal();

// `bytes` to standard error (standard output) in one write, so lines of several threads or
// processes never interleave; a failed write is dropped.
void writeStandardError(std::string_view bytes);
void writeStandardOutput(std::string_view bytes);
// Ends the process with `status` at once, without running destructors of objects that may
// still be in use on other threads.
[[noreturn]] void exitNow(int status);

}  // namespace vazadar::CurrentProcess
