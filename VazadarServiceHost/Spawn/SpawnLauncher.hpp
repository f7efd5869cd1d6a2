#pragma once
// Where spawn runs keep their folders.
#include <filesystem>
#include <optional>

namespace vazadar::SpawnLauncher {

// Inside `userCacheDirectory` ("<application prefix>runs") when the services folder lies
// inside the home folder (both resolved) and a cache folder is given; otherwise "runs" beside
// the services folder. Creates nothing.
std::filesystem::path runRoot(const std::filesystem::path& servicesDirectory, const std::filesystem::path& realHome,
                              const std::optional<std::filesystem::path>& userCacheDirectory);
// $XDG_CACHE_HOME, else ~/.cache; nothing when neither is known.
std::optional<std::filesystem::path> userCacheDirectory();

}  // namespace vazadar::SpawnLauncher
