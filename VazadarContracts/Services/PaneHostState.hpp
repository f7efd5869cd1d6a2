#pragma once
// What the pane endpoint tells its clients about the application.
#include <cstdint>
#include <string>

namespace vazadar {

struct PaneHostState {
    std::string host = "starting";  // "ready" or "starting"
    bool takeoverActive = false;
    bool phonePad = false;  // phone pads enabled
    std::string checkSetupStatus;
    bool keypadConnected = false;
    bool keypadReleased = false;
    int64_t phoneCount = 0;  // connected phone pads

    bool operator==(const PaneHostState&) const = default;
};

}  // namespace vazadar
