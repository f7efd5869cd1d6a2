#include "Vazadar/VazadarApp/SessionFocus/RunningApplications.hpp"

#include <algorithm>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

const RunningApplications::NameTable& RunningApplications::standardNames() {
    static const NameTable names{
        {"com.openai.codex", {"codex-desktop", "Codex"}},
        {"dev.zcode.app", {"zcode", "ZCode"}},
        {"com.google.antigravity", {"antigravity", "Antigravity"}},
        {"com.kimi.code.desktop", {"kimi-code", "Kimi Code", "kimi-code-desktop"}},
        {"com.cmuxterm.app", {"cmux"}},
    };
    return names;
}

RunningApplications::RunningApplications(NameTable names) : names_(std::move(names)) {}

std::vector<RunningApplication> RunningApplications::applications(const std::string& bundleIdentifier) const {
    std::vector<RunningApplication> found;
    auto known = names_.find(bundleIdentifier);
    if (known == names_.end()) return found;
    auto matches = [&](int32_t pid) {
        auto name = processExecutableName(pid);
        return name && std::find(known->second.begin(), known->second.end(), *name) != known->second.end();
    };
    for (auto pid : processIDsOwnedBy(effectiveUserID())) {
        if (!matches(pid)) continue;
        auto stat = readProcessStat(pid);
        if (stat && stat->parentPID > 1 && matches(stat->parentPID)) continue;
        found.push_back({pid, bundleIdentifier});
    }
    return found;
}

std::optional<RunningApplication> RunningApplications::first(const std::string& bundleIdentifier) const {
    auto all = applications(bundleIdentifier);
    if (all.empty()) return std::nullopt;
    return all.front();
}

}  // namespace vazadar
