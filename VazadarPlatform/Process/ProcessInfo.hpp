#pragma once
// Process inspection through /proc: stat fields, start time, and the argument area
// (count, executable path, arguments, environment) in the layout of a kernel argument dump.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

struct ProcessStat {
    int32_t pid = 0;
    char state = '?';
    int32_t parentPID = 0;
    uint64_t startTicks = 0;  // field 22: clock ticks after boot
    int32_t processGroupID = 0;  // field 5
    bool operator==(const ProcessStat&) const = default;
};

// geteuid(): the user this process acts as.
uint32_t effectiveUserID();

// Parses the text of /proc/<pid>/stat. The command name may hold spaces and parentheses,
// so fields are read after the last ")".
std::optional<ProcessStat> parseProcessStat(std::string_view text);

std::optional<ProcessStat> readProcessStat(int32_t pid);

// Boot time in seconds since 1970 ("btime" of /proc/stat); read once.
std::optional<int64_t> bootTimeSeconds();

// Start time of a process in seconds since 1970 (btime + start ticks / CLK_TCK).
std::optional<double> processStartTimeUnix(int32_t pid);
// The same formula on a stat already read, so equal processes give bitwise equal times.
std::optional<double> processStartTimeUnix(const ProcessStat& stat);

// Start time in nanoseconds since 1970: btime x 1e9 + start ticks x 1e9 / CLK_TCK, the same
// value for a process however often it is read, and across our own restarts.
std::optional<uint64_t> processStartTimeNanos(const ProcessStat& stat);

// The value of `name` in the environment a process started with; nothing when the process
// belongs to another user, cannot be read or lacks the name.
std::optional<std::string> processEnvironmentValue(int32_t pid, std::string_view name);

inline constexpr size_t processArgumentAreaLimit = 1024 * 1024;

// Builds the argument area: a native 32-bit argument count, the executable path and its
// zero byte, the zero-ended arguments, the zero-ended environment strings, then an empty
// string. Nothing when cmdline is empty or the area would exceed `limit` bytes.
std::optional<std::string> buildProcessArgumentArea(std::string_view executablePath, std::string_view cmdline,
                                                    std::string_view environ, size_t limit = processArgumentAreaLimit);

// The argument area of a live process from /proc/<pid>/{exe,cmdline,environ}. The
// environment is left empty when it cannot be read (another user's process).
std::optional<std::string> readProcessArgumentArea(int32_t pid, size_t limit = processArgumentAreaLimit);

// Reads a /proc pseudo file (their sizes read as 0) up to `limit` bytes; nothing on
// failure or when the content is larger than the limit.
std::optional<std::string> readProcFile(const std::string& path, size_t limit);

// The ids of the live processes owned by `owner`, ascending.
std::vector<int32_t> processIDsOwnedBy(uint32_t owner);

// The user id that owns /proc/<pid>; nothing when the process is gone.
std::optional<uint32_t> processOwnerID(int32_t pid);

// The last path component of /proc/<pid>/exe; nothing when it cannot be read.
std::optional<std::string> processExecutableName(int32_t pid);

// The whole path of /proc/<pid>/exe (a replaced executable without its " (deleted)" mark);
// nothing when it cannot be read.
std::optional<std::string> processExecutablePath(int32_t pid);

// The ids of every live process, ascending.
std::vector<int32_t> allProcessIDs();

inline constexpr size_t maxChildProcessIDs = 256;

// The ids of the live processes whose parent is `pid`, ascending, at most 256: the kernel's
// per-thread child lists, else a walk of the process table.
std::vector<int32_t> childProcessIDs(int32_t pid);

}  // namespace vazadar
