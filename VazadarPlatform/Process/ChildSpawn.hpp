#pragma once
// Starting a child program the way every runner here does it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar::ChildSpawn {

// Starts the child in its own process group with default signal handling and an empty signal
// mask, its standard streams on the given descriptors (input -1: /dev/null), with `environment`
// as its whole environment or else ours. The pid, or posix_spawn's error number.
std::expected<int32_t, int> spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  const std::optional<std::map<std::string, std::string>>& environment, int inputFD,
                                  int outputFD, int errorFD);

struct Options {
    // The folder the child starts in (posix_spawn_file_actions_addchdir_np).
    std::optional<std::filesystem::path> workingDirectory;
    // Closes every descriptor from 3 up in the child, however it was opened.
    bool closeOtherDescriptors = false;
};

// The same, with the options above. The environment map is written in name order.
std::expected<int32_t, int> spawn(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                  const std::optional<std::map<std::string, std::string>>& environment, int inputFD,
                                  int outputFD, int errorFD, const Options& options);

// /dev/null for reading and writing, close-on-exec; errno when it cannot be opened.
std::expected<UniqueFD, int> openNullDevice();
// A child's output file: created or truncated, write-only, owner-only (0600), never through a
// link; errno when it cannot be opened.
std::expected<UniqueFD, int> openOutputFile(const std::filesystem::path& path);

// prctl(PR_SET_CHILD_SUBREAPER): orphans of our children's trees come to us, not to init.
// False when the kernel refuses.
bool becomeChildSubreaper();
// Whether this process is a child subreaper now.
bool isChildSubreaper();

}  // namespace vazadar::ChildSpawn
