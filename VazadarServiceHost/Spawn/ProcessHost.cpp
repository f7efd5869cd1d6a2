#include "VazadarServiceHost/Spawn/ProcessHost.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"

namespace vazadar::ProcessHost {

namespace EnvironmentPolicy {

const std::vector<std::string> managedNames{"HOME", "TMPDIR", "PATH"};
const std::vector<std::string> deniedNames{"GOOGLE_APPLICATION_CREDENTIALS"};
const std::vector<std::string> deniedPrefixes{"SSH_", "GPG_", "DYLD_", "LD_", "GIT_", "AWS_"};
const std::vector<std::string> deniedSuffixes{"_API_KEY", "_TOKEN", "_SECRET", "_KEY", "_PASSWORD"};
const std::vector<std::string> defaultPathEntries{"/usr/bin", "/bin"};

namespace {

bool isVariableName(const std::string& name) {
    if (name.empty() || !unicode::isValidUTF8(name)) return false;
    const std::u32string characters = unicode::decodeUTF8(name);
    for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        const bool allowed = c == U'_' || unicode::isLetter(c) || (i > 0 && unicode::isNumber(c));
        if (!allowed) return false;
    }
    return true;
}

bool passes(const std::string& name, const std::string& value) {
    static const std::unordered_set<std::string> managed(managedNames.begin(), managedNames.end());
    static const std::unordered_set<std::string> denied(deniedNames.begin(), deniedNames.end());
    if (!isVariableName(name) || managed.contains(name) || denied.contains(name)) return false;
    for (const auto& prefix : deniedPrefixes)
        if (name.starts_with(prefix)) return false;
    for (const auto& suffix : deniedSuffixes)
        if (name.ends_with(suffix)) return false;
    return value.find('\0') == std::string::npos;
}

}  // namespace

std::map<std::string, std::string> environment(const std::optional<std::string>& homePath, const std::optional<std::string>& tempPath,
                                               const std::optional<std::vector<std::string>>& pathEntries,
                                               const std::map<std::string, std::string>& allowlist) {
    std::map<std::string, std::string> out;
    if (homePath) out["HOME"] = *homePath;
    if (tempPath) out["TMPDIR"] = *tempPath;
    const std::vector<std::string>& entries = pathEntries ? *pathEntries : defaultPathEntries;
    std::string path;
    for (size_t i = 0; i < entries.size(); ++i) path += (i ? ":" : "") + entries[i];
    out["PATH"] = path;
    for (const auto& [name, value] : allowlist)
        if (passes(name, value)) out.emplace(name, value);
    return out;
}

}  // namespace EnvironmentPolicy

namespace {

using Clock = std::chrono::steady_clock;

std::string errorText(int error) { return std::strerror(error); }

bool isDirectory(const std::string& path) {
    auto status = EntryStatus::of(path.c_str(), true);
    return status && status->kind == EntryStatus::Kind::directory;
}

// After a spawn whose child cannot be identified: a child still running is ended with its
// group rather than left without a handle.
void endUnidentifiedChild(int32_t pid) {
    if (collectChild(pid).state != ChildWait::State::running) return;
    signalProcessGroup(pid, killSignal);
    signalProcess(pid, killSignal);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (collectChild(pid).state == ChildWait::State::running && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct Snapshot {
    ProcessStat stat;
    uint64_t startTimeNanos = 0;
};

bool alive(const OwnedProcessIdentity& identity) { return processState(identity.pid, identity.startTimeNanos) == OwnedProcessState::stillOurs; }

// Processes of a run that were re-parented to us (the subreaper) and ended stay zombies until
// collected; only one still matching its identity is collected.
void collectOwnedZombies(const std::vector<OwnedProcessIdentity>& identities) {
    const int32_t self = CurrentProcess::id();
    for (const auto& identity : identities) {
        auto stat = readProcessStat(identity.pid);
        if (!stat || stat->pid != identity.pid || stat->parentPID != self || stat->state != 'Z') continue;
        if (processStartTimeNanos(*stat) == identity.startTimeNanos) collectChild(identity.pid);
    }
}

void collectRoot(const SpawnRecord& record) {
    if (processState(record) != OwnedProcessState::pidReused) collectChild(record.pid);
}

}  // namespace

std::expected<SpawnRecord, ProcessHostError> spawn(const SpawnRequest& request) {
    if (!request.executablePath.starts_with("/")) return std::unexpected(ProcessHostError::executableNotAbsolute(request.executablePath));
    const auto environment = request.inheritedEnvironment
                                 ? *request.inheritedEnvironment
                                 : EnvironmentPolicy::environment(request.homePath, request.tempPath, request.pathEntries,
                                                                  request.environmentAllowlist);
    auto null = ChildSpawn::openNullDevice();
    if (!null) return std::unexpected(ProcessHostError::spawnFailed("/dev/null", errorText(null.error())));
    UniqueFD output;
    if (request.outputPath) {
        auto opened = ChildSpawn::openOutputFile(*request.outputPath);
        if (!opened) return std::unexpected(ProcessHostError::outputOpenFailed(request.outputPath->string(), errorText(opened.error())));
        output = std::move(*opened);
    }
    ChildSpawn::Options options;
    options.closeOtherDescriptors = true;
    if (request.workingDirectoryPath) {
        if (!isDirectory(*request.workingDirectoryPath))
            return std::unexpected(ProcessHostError::workingDirectoryUnusable(*request.workingDirectoryPath));
        options.workingDirectory = *request.workingDirectoryPath;
    }
    const bool disclaimApplied = disclaimAvailable();

    std::string program = request.executablePath;
    std::vector<std::string> arguments;
    if (request.sandboxArguments) {
        program = bwrapPath;
        arguments = *request.sandboxArguments;
        arguments.push_back("--");
        arguments.push_back(request.executablePath);
    }
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());

    const int outputFD = output ? output.get() : null->get();
    auto pid = ChildSpawn::spawn(program, arguments, environment, null->get(), outputFD, outputFD, options);
    if (!pid) return std::unexpected(ProcessHostError::spawnFailed(program, errorText(pid.error())));
    auto start = ownershipStartTime(*pid);
    if (!start) {
        endUnidentifiedChild(*pid);
        return std::unexpected(ProcessHostError::ownershipUnverifiable(*pid));
    }
    return SpawnRecord{*pid, *pid, *start, disclaimApplied, request.sandboxArguments.has_value(), request.executablePath};
}

bool disclaimAvailable() { return ChildSpawn::isChildSubreaper(); }

std::string disclaimStatusLine() { return disclaimAvailable() ? "disclaim: available" : "disclaim: unavailable"; }

std::optional<uint64_t> ownershipStartTime(int32_t pid) {
    auto stat = readProcessStat(pid);
    if (!stat || stat->pid != pid || stat->parentPID != CurrentProcess::id()) return std::nullopt;
    auto start = processStartTimeNanos(*stat);
    if (!start || *start == 0) return std::nullopt;
    return start;
}

OwnedProcessState processState(const SpawnRecord& record) { return processState(record.pid, record.startTimeNanos); }

OwnedProcessState processState(int32_t pid, uint64_t startTimeNanos) {
    auto stat = readProcessStat(pid);
    if (!stat || stat->pid != pid) return OwnedProcessState::exited;
    if (processStartTimeNanos(*stat) != startTimeNanos) return OwnedProcessState::pidReused;
    if (stat->state == 'Z' || stat->state == 'X') return OwnedProcessState::zombie;
    return OwnedProcessState::stillOurs;
}

std::vector<OwnedProcessIdentity> ownedProcesses(const SpawnRecord& record) {
    auto rootStat = readProcessStat(record.pid);
    if (!rootStat || rootStat->pid != record.pid || processStartTimeNanos(*rootStat) != record.startTimeNanos) return {};
    const OwnedProcessIdentity root{record.pid, record.startTimeNanos, true};
    const std::vector<int32_t> ids = allProcessIDs();
    if (ids.empty()) return {root};

    const int32_t self = CurrentProcess::id();
    std::unordered_map<int32_t, Snapshot> snapshot;
    snapshot.reserve(ids.size());
    for (int32_t id : ids) {
        if (id == self) continue;
        auto stat = readProcessStat(id);
        if (!stat || stat->pid != id) continue;
        auto start = processStartTimeNanos(*stat);
        if (!start) continue;
        snapshot.emplace(id, Snapshot{*stat, *start});
    }
    const int32_t ownGroup = ownProcessGroup();
    // The attempt tag of the root, for processes that left its tree and group.
    std::optional<std::string> tag;
    if (record.disclaimApplied && disclaimAvailable()) tag = processEnvironmentValue(record.pid, attemptTagName);
    if (tag && tag->empty()) tag.reset();

    std::vector<OwnedProcessIdentity> owned;
    for (const auto& [pid, entry] : snapshot) {
        const bool inGroup = entry.stat.processGroupID == record.processGroupID && entry.stat.processGroupID != ownGroup;
        bool include = pid == record.pid;
        int32_t current = entry.stat.parentPID;
        for (int generation = 0; !include && generation < 32; ++generation) {
            if (current == record.pid) {
                include = true;
                break;
            }
            if (current < 2) break;
            auto parent = snapshot.find(current);
            if (parent == snapshot.end()) break;
            current = parent->second.stat.parentPID;
        }
        if (include || inGroup) {
            owned.push_back({pid, entry.startTimeNanos, inGroup});
            continue;
        }
        if (tag && entry.startTimeNanos >= record.startTimeNanos && processEnvironmentValue(pid, attemptTagName) == tag)
            owned.push_back({pid, entry.startTimeNanos, false});
    }
    std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return owned;
}

std::optional<int32_t> waitForExit(const SpawnRecord& record, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    while (true) {
        const ChildWait wait = collectChild(record.pid);
        if (wait.state == ChildWait::State::collected) return wait.exitResult();
        if (wait.state == ChildWait::State::failed) return std::nullopt;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool allGone(const SpawnRecord& record, const std::vector<OwnedProcessIdentity>& identities) {
    if (std::any_of(identities.begin(), identities.end(), alive)) return false;
    return processState(record) != OwnedProcessState::stillOurs;
}

bool waitUntilGone(const std::vector<OwnedProcessIdentity>& identities, const SpawnRecord& record, int64_t pollIntervalMs,
                   double graceSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(graceSeconds));
    const auto interval = std::chrono::milliseconds(std::max<int64_t>(pollIntervalMs, 1));
    while (true) {
        if (processState(record) != OwnedProcessState::stillOurs && std::none_of(identities.begin(), identities.end(), alive)) {
            collectRoot(record);
            collectOwnedZombies(identities);
            return true;
        }
        if (Clock::now() >= deadline) {
            collectOwnedZombies(identities);
            return allGone(record, identities);
        }
        std::this_thread::sleep_for(interval);
        collectRoot(record);
    }
}

TerminationOutcome terminate(const SpawnRecord& record, const TerminationPolicy& policy) {
    const OwnedProcessState rootState = processState(record);
    if (rootState != OwnedProcessState::stillOurs) {
        if (rootState != OwnedProcessState::pidReused) collectChild(record.pid);
        return {TerminationOutcome::Kind::terminated, {}};
    }
    const std::vector<OwnedProcessIdentity> identities = ownedProcesses(record);

    const int32_t group = record.processGroupID;
    const bool wholeGroup = group == record.pid && group > 0 && processGroupOf(group) == group && group != ownProcessGroup();
    if (wholeGroup) signalProcessGroup(group, terminationSignal);
    else signalProcessStartedAt(record.pid, record.startTimeNanos, terminationSignal);
    // A process that left the group (a new session, a sandbox) hears the request as well.
    for (const auto& identity : identities)
        if (!identity.inProcessGroup && identity.pid != record.pid)
            signalProcessStartedAt(identity.pid, identity.startTimeNanos, terminationSignal);

    if (waitUntilGone(identities, record, policy.pollIntervalMs, policy.termGraceSeconds))
        return {TerminationOutcome::Kind::terminated, identities};
    if (identities.empty()) {
        waitUntilGone(identities, record, policy.pollIntervalMs, policy.killGraceSeconds);
        return {TerminationOutcome::Kind::terminated, {}};
    }
    for (const auto& identity : identities)
        if (alive(identity)) signalProcessStartedAt(identity.pid, identity.startTimeNanos, killSignal);
    if (waitUntilGone(identities, record, policy.pollIntervalMs, policy.killGraceSeconds))
        return {TerminationOutcome::Kind::terminated, identities};
    std::vector<OwnedProcessIdentity> survivors;
    for (const auto& identity : identities)
        if (alive(identity)) survivors.push_back(identity);
    if (!survivors.empty()) return {TerminationOutcome::Kind::terminationUnconfirmed, survivors};
    return {TerminationOutcome::Kind::terminated, identities};
}

}  // namespace vazadar::ProcessHost
