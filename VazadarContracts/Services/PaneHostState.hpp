#pragma once
// What the pane endpoint tells its clients about the application.
#include <string>

namespace vazadar {

struct PaneHostState {
    std::string host = "starting";  // "ready" or "starting"
    bool takeoverActive = false;
    bool phonePad = false;
    std::string checkSetupStatus;

    bool operator==(const PaneHostState&) const = default;
};

}  // namespace vazadar
