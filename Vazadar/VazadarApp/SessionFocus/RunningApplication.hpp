#pragma once
// A running desktop application of this user: its main process and the identifier it is
// known by.
#include <cstdint>
#include <string>

namespace vazadar {

struct RunningApplication {
    int32_t pid = 0;
    std::string bundleIdentifier{};
    bool operator==(const RunningApplication&) const = default;
};

}  // namespace vazadar
