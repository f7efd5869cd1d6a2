#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

class KeypadDevice;

// Hand-back, removal and recovery of a KeypadDevice: rolls its settings back and closes
// it, forgets a keypad that left, and ends and retries a takeover when images stall. Runs
// on the device's lifecycle queue unless said otherwise; works on the device's state.
class KeypadRelease {
public:
    explicit KeypadRelease(KeypadDevice& device) : d_(device) {}

    // Any thread: no takeover is wanted any more; a step in progress, retries and a USB
    // wait are cancelled.
    void abandonTakeover();
    void releaseOnLifecycle();
    // Any thread: the hand-back of an emergency release.
    void releaseInEmergency();
    void tearDown(int attempts, uint64_t deadline, bool drainKeepAlive, std::optional<TakeoverState> finalState,
                  double requestTimeout);
    bool restorePageButton(uint16_t control, const std::vector<uint8_t>& saved, uint8_t index, int attempts,
                           uint64_t deadline, double requestTimeout);
    void stopKeepAlive(bool drain);
    void closeTransport();
    // Transport thread: the keypad left.
    void handleRemoval();

    // Recovery. Writer thread: the writer stopped.
    void handleWriterStalled();
    void recoverFromStall(bool busy, uint64_t token);
    void usbArrivalCheck(uint64_t token);
    void scheduleRetry();
    void retryTakeover(uint64_t token);

private:
    // What stall recovery does once its state changes are made.
    struct StallPlan {
        enum class Kind { retryLater, reopenAtOnce, reenumerate };
        Kind kind = Kind::retryLater;
        // The retry token after the plan's own changes; any later change makes the plan stale.
        uint64_t token = 0;
        std::optional<DeviceIdentity> identity;
        std::optional<std::string> usbDevice;
    };
    // Checks the stall is still ours and makes the state changes, under the state lock.
    std::optional<StallPlan> planStallRecovery(bool busy, uint64_t token);
    bool stallPlanStands(uint64_t token);
    // False when the plan went stale before or during the teardown.
    bool tearDownAfterStall(uint64_t token);
    void reenumerateAfterStall(const StallPlan& plan);

    bool rollbackPending();

    KeypadDevice& d_;
};

}  // namespace vazadar
