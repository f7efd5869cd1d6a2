#pragma once
// The takeover flag last pushed to the pane endpoint, written on the main thread and read on
// the detail tile queue when a frame is published.
#include <mutex>

namespace vazadar {

class PaneEndpointBridgeState {
public:
    void setTakeoverActive(bool active) {
        std::lock_guard lock(lock_);
        takeoverActive_ = active;
    }
    bool takeoverActive() const {
        std::lock_guard lock(lock_);
        return takeoverActive_;
    }

private:
    mutable std::mutex lock_;
    bool takeoverActive_ = false;
};

}  // namespace vazadar
