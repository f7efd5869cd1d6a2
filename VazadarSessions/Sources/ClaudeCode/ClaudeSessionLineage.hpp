#pragma once
// Decisions about Claude Code sessions made from values the tracker already holds: whether
// the Claude desktop app runs, which session a process forked from, whether a record shows
// its own activity, what its one subagent tool is about, and which session is its parent.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

inline constexpr std::string_view claudeDesktopBundleIdentifier = "com.anthropic.claudefordesktop";
inline constexpr std::array<std::string_view, 3> subagentToolNames = {"Agent", "Task", "Workflow"};
inline constexpr int maximumAncestorProcesses = 16;

// Looks for the Claude desktop app among running processes under /proc by command name.
// The app has no Linux build, so no names are configured by default and nothing is found.
struct ClaudeDesktopDetector {
    std::vector<std::string> processNames;
    std::filesystem::path procRoot = "/proc";

    // True when a process whose command name or executable file name is one of
    // `processNames` runs and is not a zombie.
    bool isRunning() const;
};

// The default of the tracker's desktop check.
bool isClaudeDesktopRunning();

// The session a Claude Code process resumes with "--fork-session" (program name first).
std::optional<std::string> parseClaudeSessionArguments(const std::vector<std::string>& arguments);

bool hasOwnActivity(const SessionRecord& record);

// The description of the record's one open subagent tool ("Agent Explore" gives "Explore").
std::optional<std::string> soleSubagentToolLabel(const SessionRecord& record);

using ParentProcessLookup = std::function<std::optional<int32_t>(int32_t)>;

// The parent session: the one it forked from, the one it names, or the one whose process
// started its process.
std::optional<SessionKey> claudeParentSession(const SessionRecord& record, std::span<const SessionRecord> among, bool skipLineage,
                                              const ParentProcessLookup& parentPID);
std::optional<SessionKey> claudeParentSession(const SessionRecord& record, std::span<const SessionRecord* const> among,
                                              bool skipLineage, const ParentProcessLookup& parentPID);

}  // namespace vazadar
