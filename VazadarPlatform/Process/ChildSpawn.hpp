#pragma once
// Starting a child program the way every runner here does it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vazadar::ChildSpawn {

// Starts the child in its own process group with default signal handling and an empty signal
// mask, its standard streams on the given descriptors (input -1: /dev/null), with `environment`
// as its whole environment or else ours. The pid, or posix_spawn's error number.
// `newSession`: a session of its own instead (setsid), so it outlives our terminal and group.
std::expected<int32_t, int> spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  const std::optional<std::map<std::string, std::string>>& environment, int inputFD,
                                  int outputFD, int errorFD, bool newSession = false);

// A child that lives on its own: every standard stream on /dev/null, a new session, our
// environment and folder. The pid, or the error number.
std::expected<int32_t, int> spawnDetached(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

// Collects the child's exit without waiting; true once it has ended (or is not our child).
bool reapIfEnded(int32_t pid);

}  // namespace vazadar::ChildSpawn
