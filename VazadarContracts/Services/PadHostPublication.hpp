#pragma once
// What the account service is told about this computer's phone pad host.
#include <string>

namespace vazadar {

struct PadHostPublication {
    bool enabled = false;
    std::string fingerprint;  // 64 lower-case hex characters
    std::string computerName;
    std::string appVersion;

    bool operator==(const PadHostPublication&) const = default;
};

}  // namespace vazadar
