#pragma once
// Whether the outside programs of the Spawn feature are there: a provider's executable, git,
// and the version git reports.
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "VazadarServiceHost/Spawn/ProcessHostError.hpp"

namespace vazadar::ProviderProbe {

inline constexpr const char* systemGitPath = "/usr/bin/git";
inline constexpr const char* versionOutputPrefix = "vazadar-s05-git-version-";

struct ExecutableStatus {
    std::string confirmedPath;
    std::optional<std::string> canonicalPath;  // realpath; absent when it fails
    bool isRegularFile = false;                // something that is not a folder, links followed
    bool isExecutable = false;                 // a regular file we may execute

    bool operator==(const ExecutableStatus&) const = default;

    // Never fails: any file system error reads as not usable.
    static ExecutableStatus probe(const std::string& path);
    bool isUsable() const { return isRegularFile && isExecutable && canonicalPath.has_value(); }
};

std::optional<std::string> canonicalPath(const std::string& path);

struct GitAvailability {
    enum class Kind { ready, missing };
    Kind kind = Kind::missing;
    std::string canonicalPath;  // for ready

    bool operator==(const GitAvailability&) const = default;
};

// ready with the canonical path when the git at `systemGit` is usable, else missing.
GitAvailability gitAvailability(const std::string& systemGit = systemGitPath);

struct GitVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t patch = 0;

    auto operator<=>(const GitVersion&) const = default;

    // The first "version" token followed by a token with at least two numeric pieces.
    static std::optional<GitVersion> parse(const std::string& text);
};

struct ProviderProbeError {
    std::string path;
    bool operator==(const ProviderProbeError&) const = default;
    std::string description() const { return "git --version did not produce a usable version at " + path; }
};

using GitVersionFailure = std::variant<ProcessHostError, ProviderProbeError>;

// Runs "<path> --version" with PATH=/usr/bin:/bin alone and parses its answer. A git still
// running at the time-out is terminated; the output file is removed.
std::expected<GitVersion, GitVersionFailure> gitVersion(const std::string& path, double timeoutSeconds);

}  // namespace vazadar::ProviderProbe
