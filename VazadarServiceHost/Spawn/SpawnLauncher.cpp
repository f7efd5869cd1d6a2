#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"

#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"

namespace vazadar::SpawnLauncher {

namespace fs = std::filesystem;

namespace {

std::string resolvedOr(const fs::path& path, const fs::path& fallback) {
    auto real = resolvedRealPath(path.c_str());
    return real ? *real : fallback.string();
}

}  // namespace

fs::path runRoot(const fs::path& servicesDirectory, const fs::path& realHome, const std::optional<fs::path>& userCacheDirectory) {
    const std::string services = resolvedOr(servicesDirectory, servicesDirectory.lexically_normal()) + "/";
    const std::string home = resolvedOr(realHome, realHome) + "/";
    if (services.starts_with(home) && userCacheDirectory && !userCacheDirectory->empty())
        return *userCacheDirectory / (std::string(kApplicationIdentifierPrefix) + ".runs");
    fs::path standard = servicesDirectory.lexically_normal();
    if (!standard.has_filename()) standard = standard.parent_path();
    return standard.parent_path() / "runs";
}

std::optional<fs::path> userCacheDirectory() {
    // The application's cache folder is "Vazadar" inside the per-user one.
    fs::path cache = AppPaths::caches().parent_path();
    if (cache.empty() || !cache.is_absolute()) return std::nullopt;
    return cache;
}

}  // namespace vazadar::SpawnLauncher
