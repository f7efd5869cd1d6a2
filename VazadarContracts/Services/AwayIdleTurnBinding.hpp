#pragma once
// The active turn of an idle session: what an instruction from the phone must name.
#include <cstdint>
#include <optional>
#include <string>

namespace vazadar {

struct AwayIdleTurnBinding {
    std::string sessionUID;
    std::string turn;       // "t1", "t2", ...
    std::string stateHash;  // 64 lower-case hex characters
    std::optional<std::string> messageID;
    int64_t updatedAtMs = 0;

    bool operator==(const AwayIdleTurnBinding&) const = default;
};

}  // namespace vazadar
