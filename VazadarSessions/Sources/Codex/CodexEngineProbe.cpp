#include "VazadarSessions/Sources/Codex/CodexEngineProbe.hpp"

#include <filesystem>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

CodexEngineProbe::CodexEngineProbe() : CodexEngineProbe([] { return Date::now(); }, Seams{}, Layout{}) {}

CodexEngineProbe::CodexEngineProbe(std::function<Date()> now, Seams seams, Layout layout)
    : now_(std::move(now)), seams_(std::move(seams)), layout_(std::move(layout)) {
    if (!seams_.scan) seams_.scan = [this] { return defaultScan(); };
    if (!seams_.engine) seams_.engine = [this](const Stamp& host) { return engineAmongChildren(host); };
    if (!seams_.alive) seams_.alive = [](const Stamp& stamp) { return isAlive(stamp); };
    if (!seams_.isEngine) seams_.isEngine = [this](const Stamp& stamp) { return isEngine(stamp); };
}

std::optional<CodexEngineProbe::Facts> CodexEngineProbe::facts(int32_t pid) {
    auto stat = readProcessStat(pid);
    if (!stat || stat->pid != pid) return std::nullopt;
    auto start = processStartTimeUnix(*stat);
    if (!start) return std::nullopt;
    return Facts{stat->parentPID, Date::fromUnix(*start)};
}

bool CodexEngineProbe::passesEngineTest(const std::string& path, int32_t parent) const {
    const std::string& suffix = layout_.engineSuffix;
    if (!path.ends_with(suffix)) return false;
    std::string bundle = path.substr(0, path.size() - suffix.size());
    if (!bundle.ends_with(layout_.bundleSuffix)) return false;
    auto parentPath = processExecutablePath(parent);
    return parentPath && parentPath->starts_with(bundle + layout_.mainFolder);
}

CodexEngineProbe::Scan CodexEngineProbe::defaultScan() {
    Scan scan;
    const std::string marker = layout_.bundleSuffix + layout_.mainFolder;
    for (int32_t pid : allProcessIDs()) {
        if (pid <= 0) continue;
        auto path = processExecutablePath(pid);
        if (!path) continue;
        if (path->ends_with(layout_.engineSuffix)) {
            if (scan.engine) continue;
            auto info = facts(pid);
            if (!info) continue;
            auto again = processExecutablePath(pid);
            if (again && passesEngineTest(*again, info->parent)) scan.engine = Stamp{pid, info->startedAt};
            continue;
        }
        auto at = path->rfind(marker);
        if (at == std::string::npos) continue;
        std::string rest = path->substr(at + marker.size());
        if (rest.empty() || rest.find('/') != std::string::npos) continue;
        std::string bundle = path->substr(0, at + layout_.bundleSuffix.size());
        if (!isCodexAppBundle(bundle)) continue;
        auto info = facts(pid);
        if (!info) continue;
        scan.hosts.push_back(Stamp{pid, info->startedAt});
    }
    return scan;
}

std::optional<CodexEngineProbe::Stamp> CodexEngineProbe::engineAmongChildren(const Stamp& host) const {
    for (int32_t child : childProcessIDs(host.pid)) {
        auto path = processExecutablePath(child);
        if (!path || !path->ends_with(layout_.engineSuffix)) continue;
        auto info = facts(child);
        if (!info) continue;
        auto again = processExecutablePath(child);
        if (!again || !passesEngineTest(*again, info->parent)) continue;
        return Stamp{child, info->startedAt};
    }
    return std::nullopt;
}

bool CodexEngineProbe::isAlive(const Stamp& stamp) {
    auto info = facts(stamp.pid);
    return info && info->startedAt == stamp.startedAt;
}

bool CodexEngineProbe::isEngine(const Stamp& stamp) const {
    auto info = facts(stamp.pid);
    if (!info || !(info->startedAt == stamp.startedAt)) return false;
    auto path = processExecutablePath(stamp.pid);
    return path && passesEngineTest(*path, info->parent);
}

bool CodexEngineProbe::isCodexAppBundle(const std::string& bundlePath) {
    {
        std::lock_guard guard(bundleLock_);
        if (auto found = bundles_.find(bundlePath); found != bundles_.end()) return found->second;
    }
    std::error_code error;
    bool carries = std::filesystem::exists(bundlePath + layout_.engineSuffix, error) && !error;
    std::lock_guard guard(bundleLock_);
    if (bundles_.size() < bundleCacheLimit) bundles_.emplace(bundlePath, carries);
    return carries;
}

void CodexEngineProbe::noteLaunchedApplication(const std::string& bundlePath) {
    if (!bundlePath.ends_with(layout_.bundleSuffix)) return;
    std::error_code error;
    if (!std::filesystem::exists(bundlePath + layout_.engineSuffix, error) || error) return;
    std::lock_guard guard(lock_);
    lastMiss_.reset();
    ++launches_;
}

CodexEngineStatus CodexEngineProbe::status() {
    std::optional<Stamp> cached;
    {
        std::lock_guard guard(lock_);
        cached = cached_;
    }
    if (cached && seams_.isEngine(*cached)) return {true, cached->startedAt};
    Date t = now_();
    std::vector<Stamp> hosts;
    int64_t launchesBefore = 0;
    bool walk = false;
    {
        std::lock_guard guard(lock_);
        cached_.reset();
        std::erase_if(hosts_, [&](const Stamp& host) { return !seams_.alive(host); });
        hosts = hosts_;
        launchesBefore = launches_;
        walk = !lastMiss_ || t.timeIntervalSince(*lastMiss_) >= walkInterval || t < *lastMiss_;
    }
    if (walk) {
        Scan scan = seams_.scan();
        std::lock_guard guard(lock_);
        ++scanCount_;
        cached_ = scan.engine;
        hosts_ = scan.hosts;
        if (!scan.engine && launches_ == launchesBefore) lastMiss_ = t;
        else lastMiss_.reset();
        if (scan.engine) return {true, scan.engine->startedAt};
        return CodexEngineStatus::notRunning();
    }
    for (const Stamp& host : hosts) {
        if (auto engine = seams_.engine(host)) {
            std::lock_guard guard(lock_);
            cached_ = engine;
            lastMiss_.reset();
            return {true, engine->startedAt};
        }
    }
    return CodexEngineStatus::notRunning();
}

int64_t CodexEngineProbe::scanCount() const {
    std::lock_guard guard(lock_);
    return scanCount_;
}

int64_t CodexEngineProbe::launches() const {
    std::lock_guard guard(lock_);
    return launches_;
}

}  // namespace vazadar
