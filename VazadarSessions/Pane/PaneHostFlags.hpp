#pragma once
// The application's state as the pane endpoint shows it to its clients.
#include <cstdint>
#include <string>

namespace vazadar {

struct PaneHostFlags {
    std::string hostState = "starting";  // "ready" is the only value with a meaning here
    bool takeoverActive = false;
    bool keypadConnected = false;
    bool keypadReleased = false;
    bool phoneEnabled = false;
    bool phoneConnected = false;
    int64_t phoneCount = 0;
    std::string checkSetupStatus = "ok";

    bool operator==(const PaneHostFlags&) const = default;
};

}  // namespace vazadar
