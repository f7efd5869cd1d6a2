#pragma once
// Finds where a session's agent runs: its process, its controlling terminal, the terminal
// variables of its environment (its own or an ancestor's), and whether it still holds the
// foreground of its terminal. Reads only this user's processes through /proc.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace vazadar {

class AgentProcessLookup {
public:
    using Cancelled = std::function<bool()>;
    using Environment = std::map<std::string, std::string>;
    // Processes examined by a walk through parents, the starting one included.
    static constexpr int walkLimit = 64;
    // Limits of the Codex lookup: processes listed, descriptors read per process.
    static constexpr size_t processLimit = 65'280 + 256;
    static constexpr size_t descriptorLimit = 4'080 + 16;

    // 8-4-4-4-12 hexadecimal digits, either case.
    static bool isUUID(std::string_view text);

    // The host pid when given; else the Codex process of the session id; else nothing.
    static std::optional<int32_t> agentProcessID(std::optional<int32_t> pid,
                                                 const std::optional<std::string>& codexSessionID,
                                                 const Cancelled& cancelled = {});
    // The one `codex` process holding the session's rollout file open; nothing when none or
    // several do, the id is not a UUID or the lookup was cancelled.
    static std::optional<int32_t> codexProcessID(const std::string& sessionID, const Cancelled& cancelled = {});

    // "/dev/tty…" or "/dev/pts/N" of the process's controlling terminal.
    static std::optional<std::string> ttyPath(int32_t pid);
    // Whether a controlling-terminal path has one of the two accepted forms.
    static bool isTTYPath(std::string_view path);

    // The wanted variables of a NUL-separated environment list: strings up to the first
    // empty one, each valid UTF-8 and holding "="; others are skipped.
    static Environment parseProcessEnvironment(std::string_view bytes, const std::set<std::string>& keys);
    // The wanted variables of a process of this user; nothing when it cannot be read.
    static std::optional<Environment> processEnvironment(int32_t pid, const std::set<std::string>& keys);
    // The wanted variables of the process, or of its nearest ancestor that has any of them.
    static std::optional<Environment> inheritedEnvironment(int32_t pid, const std::set<std::string>& keys);

    // CMUX_WORKSPACE_ID and CMUX_PANEL_ID of the process, both UUIDs, kept as found.
    static std::optional<std::pair<std::string, std::string>> cmuxIdentifiers(int32_t pid);

    // The agent is alive, ours, and its terminal's foreground process group is its own or
    // that of one of its descendants.
    static bool holdsForeground(int32_t agentPID);
};

}  // namespace vazadar
