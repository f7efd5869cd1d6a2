#pragma once
// Where the services helper starts, watches and stops the children of the Spawn feature. Every
// child leads a process group of its own; a record of its id, group and start time lets every
// later check and signal tell it from a process that reuses its id.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarServiceHost/Spawn/OwnedProcessIdentity.hpp"
#include "VazadarServiceHost/Spawn/ProcessHostError.hpp"
#include "VazadarServiceHost/Spawn/SpawnRecord.hpp"
#include "VazadarServiceHost/Spawn/SpawnRequest.hpp"
#include "VazadarServiceHost/Spawn/TerminationOutcome.hpp"
#include "VazadarServiceHost/Spawn/TerminationPolicy.hpp"

namespace vazadar::ProcessHost {

namespace EnvironmentPolicy {

// HOME, TMPDIR and PATH: set by the policy, never taken from the allowlist.
extern const std::vector<std::string> managedNames;
extern const std::vector<std::string> deniedNames;
extern const std::vector<std::string> deniedPrefixes;
extern const std::vector<std::string> deniedSuffixes;
extern const std::vector<std::string> defaultPathEntries;

// HOME and TMPDIR when given, PATH always (the entries joined with ":"), then each allowlisted
// pair whose name is a letter or "_" followed by letters, numbers or "_", is not managed or
// denied, and whose value holds no NUL.
std::map<std::string, std::string> environment(const std::optional<std::string>& homePath, const std::optional<std::string>& tempPath,
                                               const std::optional<std::vector<std::string>>& pathEntries,
                                               const std::map<std::string, std::string>& allowlist);

}  // namespace EnvironmentPolicy

// The program a sandboxed child is started through.
inline constexpr const char* bwrapPath = "/usr/bin/bwrap";
// The environment name that tags every process of a run with its attempt.
inline constexpr const char* attemptTagName = "VAZADAR_SPAWN_ATTEMPT";

// Starts the child and returns as soon as it runs and its identity is recorded.
std::expected<SpawnRecord, ProcessHostError> spawn(const SpawnRequest& request);

// Orphans of a run come back to a child subreaper (set at the helper's start), so a run's
// whole tree stays findable: true while this process is one.
bool disclaimAvailable();
// "disclaim: available" or "disclaim: unavailable".
std::string disclaimStatusLine();

// The start time of a child of this process just started; nothing when it is not our child.
std::optional<uint64_t> ownershipStartTime(int32_t pid);

OwnedProcessState processState(const SpawnRecord& record);
OwnedProcessState processState(int32_t pid, uint64_t startTimeNanos);

// The root, its descendants, the other members of its group and, for a record started under a
// subreaper, the processes tagged with the root's attempt that started no earlier; by pid.
std::vector<OwnedProcessIdentity> ownedProcesses(const SpawnRecord& record);

// The root's exit code, the negated signal that ended it, or the raw status word; nothing on
// time-out or when it cannot be waited for. Polls every 20 ms.
std::optional<int32_t> waitForExit(const SpawnRecord& record, double timeoutSeconds);

// TERM to the group (and to owned processes outside it), then KILL to what is left.
TerminationOutcome terminate(const SpawnRecord& record, const TerminationPolicy& policy = TerminationPolicy::standard);

bool waitUntilGone(const std::vector<OwnedProcessIdentity>& identities, const SpawnRecord& record, int64_t pollIntervalMs,
                   double graceSeconds);
bool allGone(const SpawnRecord& record, const std::vector<OwnedProcessIdentity>& identities);

}  // namespace vazadar::ProcessHost
