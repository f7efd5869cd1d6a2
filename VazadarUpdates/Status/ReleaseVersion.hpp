#pragma once
// Version texts of releases: the leading numbers of any version, the strict release and
// release-candidate form, and their order.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vazadar {

struct ReleaseVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t patch = 0;
    // The N of "-rcN"; absent for a release.
    std::optional<int64_t> candidate;

    bool operator==(const ReleaseVersion&) const = default;
};

// The leading non-negative numbers of the first non-empty run without "-", split at ".".
std::vector<int64_t> versionComponents(std::string_view text);
// At least two leading numbers.
bool isDottedVersion(std::string_view text);
// "X.Y.Z" or "X.Y.Z-rcN": plain ASCII digits, no leading zeros, each within 64 bits.
std::optional<ReleaseVersion> parseReleaseVersion(std::string_view text);
// Compares leading numbers position by position, a missing one counting as 0: negative,
// zero or positive as `a` is lower, equal or higher.
int compareVersionComponents(const std::vector<int64_t>& a, const std::vector<int64_t>& b);
// Numbers first (missing ones count as 0); with equal numbers a candidate is older than its
// release and than a later candidate.
bool isVersionOlderThan(std::string_view a, std::string_view b);

}  // namespace vazadar
