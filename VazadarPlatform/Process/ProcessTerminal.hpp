#pragma once
// What /proc tells about a process's terminal, its open files and its environment.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

struct ProcessTerminalStat {
    int32_t pid = 0;
    char state = '?';
    int32_t parentPID = 0;
    int32_t processGroup = 0;
    int32_t session = 0;
    uint32_t terminalDevice = 0;  // field 7 (tty_nr); 0 without a controlling terminal
    int32_t foregroundGroup = -1; // field 8 (tpgid): the terminal's foreground process group
    bool operator==(const ProcessTerminalStat&) const = default;
};

// Parses the text of /proc/<pid>/stat, reading fields after the last ")".
std::optional<ProcessTerminalStat> parseProcessTerminalStat(std::string_view text);
std::optional<ProcessTerminalStat> readProcessTerminalStat(int32_t pid);

// A live process (not a zombie) owned by `owner`.
bool processAliveAndOwnedBy(int32_t pid, uint32_t owner);

// The path under /dev of a terminal device number in tty_nr form ("/dev/pts/3",
// "/dev/tty1"), checked against the device node; nothing when no node matches.
std::optional<std::string> terminalDevicePath(uint32_t terminalDevice);

// The NUL-separated environment of a process owned by `owner`, at most `limit` bytes.
std::optional<std::string> readOwnedProcessEnvironment(int32_t pid, uint32_t owner, size_t limit = 1024 * 1024);

// Targets of the /proc/<pid>/fd links, at most `limit` of them; empty when unreadable.
std::vector<std::string> processOpenFilePaths(int32_t pid, size_t limit);

}  // namespace vazadar
