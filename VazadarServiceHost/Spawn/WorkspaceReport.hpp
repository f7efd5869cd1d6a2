#pragma once
// What a run changed in its workspace, and the steps that bring reviewed changes into the
// user's repository.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::WorkspaceReport {

inline constexpr int64_t maximumHashedBytes = 10 * 1024 * 1024;
inline constexpr int64_t maximumDiffBytes = 1024 * 1024;

struct ExcludedPath {
    std::string path;
    std::string reason;  // "symlink", "not_a_file", "too_large", "unreadable"

    bool operator==(const ExcludedPath&) const = default;
};

struct Snapshot {
    std::map<std::string, std::string> files;  // relative path to digest
    std::vector<ExcludedPath> excluded;         // by path

    bool operator==(const Snapshot&) const = default;
};

// Every regular file below the root but the top-level .git, hashed; never fails.
Snapshot snapshot(const std::string& root);

struct BuildSettings {
    std::string diff = "/usr/bin/diff";
    double diffTimeoutSeconds = 30;
};
// The report object: changed files with diffs and line counts, the combined patch and hashes.
JSONValue build(const std::string& attemptId, const std::string& workspaceRoot, const std::string& targetRoot,
                const std::string& stagingRoot, const std::map<std::string, std::string>& baseManifest,
                const std::string& scratchDirectory, const BuildSettings& settings = {});

std::string sha256Hex(std::string_view bytes);
// The digest of a regular file (never through a link in the last component); nothing when it
// cannot be read.
std::optional<std::string> fileSHA256(const std::string& path);

// The folders an apply may touch: sources come from any of them, writes and removals only
// go below the target and staging roots.
struct ApplyRoots {
    std::string workspaceRoot;
    std::string targetRoot;
    std::string stagingRoot;
};

// Carries out one step of the core's plan; true when done.
bool performStep(const JSONValue& step, const ApplyRoots& roots);
// The step's keys in their fixed order, compact, "/" written as "\/"; nothing for an unknown key.
std::optional<std::string> canonicalStepText(const JSONValue& step);
std::optional<std::string> jsonFragmentText(const JSONValue& value);
// Copies into a temporary file beside `to` and renames it over `to`.
bool atomicCopy(const std::string& from, const std::string& to);

}  // namespace vazadar::WorkspaceReport
