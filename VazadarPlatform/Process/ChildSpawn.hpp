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
std::expected<int32_t, int> spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  const std::optional<std::map<std::string, std::string>>& environment, int inputFD,
                                  int outputFD, int errorFD);

}  // namespace vazadar::ChildSpawn
