#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

// A dotted version number ("2.0.14"); missing parts compare as 0.
struct CLIVersion {
    std::vector<uint64_t> parts;

    // The first space-separated piece, split at "."; at least two non-negative decimal parts.
    static std::optional<CLIVersion> parse(std::string_view text);
    std::string description() const;

    friend std::strong_ordering operator<=>(const CLIVersion& a, const CLIVersion& b);
    friend bool operator==(const CLIVersion& a, const CLIVersion& b) { return (a <=> b) == 0; }
};

}  // namespace vazadar
