#include "VazadarSessions/Integration/CLILocator.hpp"

#include <algorithm>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"

namespace vazadar {

namespace fs = std::filesystem;

CLILocator CLILocator::standard() {
    CLILocator l;
    l.home = AppPaths::home();
    l.systemCandidates = {"/usr/local/bin/claude", "/usr/bin/claude"};
    return l;
}

std::optional<CLIVersion> CLILocator::version(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (ec) resolved = path;
    std::vector<fs::path> parts(resolved.begin(), resolved.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (auto v = CLIVersion::parse(it->string())) return v;
    }
    return std::nullopt;
}

std::vector<CLILocator::Candidate> CLILocator::candidates() const {
    std::vector<Candidate> out;
    std::vector<std::pair<CLIVersion, fs::path>> copies;
    std::error_code ec;
    for (fs::directory_iterator it(home / versionedFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (auto v = CLIVersion::parse(it->path().filename().string())) copies.emplace_back(*v, it->path());
    }
    std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [v, dir] : copies) {
        auto exe = dir / versionedExecutable;
        if (isExecutableFile(exe)) out.push_back({exe, v});
    }
    std::vector<fs::path> fixed{home / ".local/bin/claude"};
    fixed.insert(fixed.end(), systemCandidates.begin(), systemCandidates.end());
    for (const auto& p : fixed) {
        if (isExecutableFile(p)) out.push_back({p, version(p)});
    }
    return out;
}

std::optional<fs::path> CLILocator::locate() const {
    auto all = candidates();
    if (all.empty()) return std::nullopt;
    const Candidate* chosen = &all.front();
    for (size_t i = 1; i < all.size(); ++i) {
        const auto& c = all[i];
        if (!c.version) continue;
        if (!chosen->version || *c.version > *chosen->version) chosen = &c;
    }
    return chosen->url;
}

}  // namespace vazadar
