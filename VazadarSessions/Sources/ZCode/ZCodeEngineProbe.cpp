#include "VazadarSessions/Sources/ZCode/ZCodeEngineProbe.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace {

constexpr size_t cmdlineLimit = 1024 * 1024;

std::optional<Date> startTime(int32_t pid) {
    auto seconds = processStartTimeUnix(pid);
    if (!seconds) return std::nullopt;
    return Date::fromUnix(*seconds);
}

}  // namespace

std::optional<std::string> processFirstArgument(int32_t pid) {
    if (pid <= 0) return std::nullopt;
    auto cmdline = readProcFile("/proc/" + std::to_string(pid) + "/cmdline", cmdlineLimit);
    if (!cmdline || cmdline->empty()) return std::nullopt;
    return cmdline->substr(0, cmdline->find('\0'));
}

std::optional<Date> earliestDate(const std::vector<Date>& dates) {
    if (dates.empty()) return std::nullopt;
    return *std::min_element(dates.begin(), dates.end());
}

std::function<bool(const std::string&)> ZCodeEngineProbe::executableNamed(std::vector<std::string> names) {
    return [names = std::move(names)](const std::string& path) {
        std::string name = std::filesystem::path(path).filename().string();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
}

std::function<bool(const std::string&)> ZCodeEngineProbe::defaultAppTest() { return executableNamed({"zcode", "ZCode"}); }

ZCodeEngineProbe::ZCodeEngineProbe(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return Date::now(); };
    if (!options_.isAppExecutable) options_.isAppExecutable = defaultAppTest();
}

ZCodeEngineStatus ZCodeEngineProbe::status() {
    auto app = runningApp();
    if (!app) return ZCodeEngineStatus::notRunning();
    std::vector<Date> engines;
    for (int32_t child : childProcessIDs(app->pid)) {
        std::vector<int32_t> family{child};
        for (int32_t grandchild : childProcessIDs(child)) family.push_back(grandchild);
        for (int32_t pid : family) {
            auto first = processFirstArgument(pid);
            if (!first || !first->starts_with("zcode-cli")) continue;
            if (auto started = startTime(pid)) engines.push_back(*started);
        }
    }
    return ZCodeEngineStatus{true, earliestDate(engines).value_or(app->startedAt)};
}

bool ZCodeEngineProbe::shouldScan(Date now) const {
    return !lastMiss_ || now.timeIntervalSince(*lastMiss_) >= rescanInterval || now < *lastMiss_;
}

std::optional<ZCodeEngineProbe::FoundApp> ZCodeEngineProbe::runningApp() {
    std::optional<FoundApp> cached;
    {
        std::lock_guard guard(lock_);
        cached = cachedApp_;
    }
    if (cached) {
        auto started = startTime(cached->pid);
        if (started && *started == cached->startedAt) return cached;
    }
    Date now = options_.now();
    int64_t launchesBefore = 0;
    {
        std::lock_guard guard(lock_);
        if (!shouldScan(now)) return std::nullopt;
        launchesBefore = launches_;
    }
    auto found = options_.scanner ? options_.scanner() : scanForApp();
    std::lock_guard guard(lock_);
    ++scanCount_;
    cachedApp_ = found;
    if (!found && launches_ == launchesBefore) lastMiss_ = now;
    else lastMiss_.reset();
    return found;
}

void ZCodeEngineProbe::noteLaunch(const std::string& identifier) {
    if (identifier != appIdentifier) return;
    std::lock_guard guard(lock_);
    lastMiss_.reset();
    ++launches_;
}

std::optional<ZCodeEngineProbe::FoundApp> ZCodeEngineProbe::scanForApp() {
    for (int32_t pid : allProcessIDs()) {
        auto path = processExecutablePath(pid);
        if (!path || path->empty() || !isAppExecutable(*path)) continue;
        auto stat = readProcessStat(pid);
        if (!stat || stat->pid != pid) continue;
        if (stat->parentPID > 0 && processExecutablePath(stat->parentPID) == path) continue;
        auto started = processStartTimeUnix(*stat);
        if (!started) continue;
        return FoundApp{pid, Date::fromUnix(*started)};
    }
    return std::nullopt;
}

bool ZCodeEngineProbe::isAppExecutable(const std::string& path) {
    {
        std::lock_guard guard(lock_);
        if (auto found = verdicts_.find(path); found != verdicts_.end()) return found->second;
    }
    bool verdict = options_.isAppExecutable(path);
    std::lock_guard guard(lock_);
    if (verdicts_.size() < verdictLimit) verdicts_.emplace(path, verdict);
    return verdict;
}

int64_t ZCodeEngineProbe::scanCount() const {
    std::lock_guard guard(lock_);
    return scanCount_;
}

int64_t ZCodeEngineProbe::launches() const {
    std::lock_guard guard(lock_);
    return launches_;
}

size_t ZCodeEngineProbe::rememberedVerdicts() const {
    std::lock_guard guard(lock_);
    return verdicts_.size();
}

}  // namespace vazadar
