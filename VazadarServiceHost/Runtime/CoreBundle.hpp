#pragma once
// Where the domain core script vazadar-core.js lives: beside an installed helper in
// <prefix>/share/vazadar/ when the helper runs from <prefix>/libexec/vazadar/, otherwise in
// the shared resources folder.
#include <expected>
#include <filesystem>

#include "VazadarServiceHost/Runtime/CoreRuntimeError.hpp"

namespace vazadar::CoreBundle {

inline constexpr const char* scriptName = "vazadar-core.js";

// For this process; bundleResourceMissing when the script is not there.
std::expected<std::filesystem::path, CoreRuntimeError> locate();
// For a program at `executable` (links resolved) with `resources` as the shared resources folder.
std::expected<std::filesystem::path, CoreRuntimeError> locate(const std::filesystem::path& executable,
                                                              const std::filesystem::path& resources);

}  // namespace vazadar::CoreBundle
