#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Records/ProcessInspection.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityServerDiscovery.hpp"

namespace vazadar {

namespace {

constexpr size_t maxVerdicts = 1024;

}  // namespace

AntigravityApplication::AntigravityApplication(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.clock) settings_.clock = monotonicSeconds;
}

bool AntigravityApplication::executableMatches(int32_t pid) const {
    if (settings_.executablePath) {
        auto path = processExecutablePath(pid);
        return path && *path == settings_.executablePath->string();
    }
    auto name = processExecutableName(pid);
    return name && *name == settings_.executableName;
}

bool AntigravityApplication::isMainProcess(int32_t pid) const {
    if (processOwnerID(pid) != std::optional<uint32_t>(effectiveUserID())) return false;
    if (!executableMatches(pid)) return false;
    auto stat = readProcessStat(pid);
    if (!stat) return false;
    std::pair key{pid, stat->startTicks};
    {
        std::lock_guard guard(lock_);
        if (auto found = verdicts_.find(key); found != verdicts_.end()) return found->second;
    }
    auto area = processArgumentsData(pid);
    auto parsed = area ? processArguments(*area) : std::nullopt;
    // A program that has only just started shows no arguments yet: no verdict to keep.
    if (!parsed || parsed->arguments.empty()) return false;
    bool main = true;
    for (const auto& argument : parsed->arguments)
        if (argument.starts_with("--type=")) main = false;
    std::lock_guard guard(lock_);
    if (verdicts_.size() >= maxVerdicts) verdicts_.clear();
    verdicts_[key] = main;
    return main;
}

std::vector<int32_t> AntigravityApplication::mainProcessIDs() const {
    std::vector<int32_t> found;
    for (int32_t pid : processIDsOwnedBy(effectiveUserID()))
        if (executableMatches(pid) && isMainProcess(pid)) found.push_back(pid);
    return found;
}

bool AntigravityApplication::isRunning() const {
    const double now = settings_.clock();
    std::lock_guard guard(runningLock_);
    if (running_) {
        auto stat = readProcessStat(running_->first);
        const bool alive = stat && stat->state != 'Z' && stat->state != 'X' && stat->state != 'x';
        if (alive && stat->startTicks == running_->second) return true;
        // It went: another main process may run, so look at once.
        running_.reset();
        lastScan_.reset();
    }
    if (lastScan_ && now - *lastScan_ < settings_.rescanInterval) return false;
    lastScan_ = now;
    for (int32_t pid : mainProcessIDs()) {
        auto stat = readProcessStat(pid);
        if (!stat) continue;
        running_ = std::pair{pid, stat->startTicks};
        return true;
    }
    return false;
}

std::optional<std::filesystem::path> AntigravityApplication::installFolder(int32_t pid) {
    auto path = processExecutablePath(pid);
    if (!path) return std::nullopt;
    return std::filesystem::path(*path).parent_path();
}

std::filesystem::path AntigravityApplication::languageServer(const std::filesystem::path& install) const {
    return install / settings_.languageServerPath;
}

std::optional<std::string> AntigravityApplication::version(const std::filesystem::path& install) const {
    auto file = readBoundedRegularFile(install / settings_.versionFile, versionFileLimit);
    if (!file || file->bytes.empty()) return std::nullopt;
    auto decoded = JSONValue::decode(file->bytes);
    if (!decoded || !decoded->objectValue()) return std::nullopt;
    const auto* member = decoded->member("version");
    auto text = member ? member->stringValue() : std::nullopt;
    if (!text) return std::nullopt;
    return AntigravityServerDiscovery::validBundleVersion(*text);
}

}  // namespace vazadar
