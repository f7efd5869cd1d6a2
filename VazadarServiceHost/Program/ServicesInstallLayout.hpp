#pragma once
// The install layout that stands for the application bundle: the helper in
// <prefix>/libexec/vazadar/ with <prefix>/bin/vazadar beside it. It gives the helper its
// product version and decides which peers count as the application.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vazadar::ServicesInstallLayout {

// Used outside an install layout.
inline constexpr const char* fallbackProductVersion = "0.2.12";

// <prefix> when `executable` (links resolved) lies in <prefix>/libexec/vazadar/ and
// <prefix>/bin/vazadar exists.
std::optional<std::filesystem::path> prefix(const std::filesystem::path& executable);
// The compiled version inside an install layout, else the fallback.
std::string productVersion(const std::filesystem::path& executable);
// Accepts a connected peer whose executable (resolved, " (deleted)" stripped) lies below
// <prefix>/bin/; refuses one whose process or executable cannot be found.
std::function<bool(int fd)> nativePeerCheck(const std::filesystem::path& prefix);

}  // namespace vazadar::ServicesInstallLayout
