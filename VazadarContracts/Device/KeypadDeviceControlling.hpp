#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarContracts/Device/DeviceStats.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarContracts/Device/KeypadInputEvent.hpp"
#include "VazadarContracts/Device/SubmitResult.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"

namespace vazadar {

// How the application drives the keypad.
class KeypadDeviceControlling {
public:
    virtual ~KeypadDeviceControlling() = default;
    virtual TakeoverState state() = 0;
    virtual DeviceStats stats() = 0;
    // One content hash per key (nullopt where unknown); nullopt while not trustworthy.
    virtual std::optional<std::vector<std::optional<int64_t>>> presentedHashes() = 0;
    virtual uint64_t continuity() = 0;
    virtual std::optional<DeviceIdentity> identity() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void seize() = 0;
    virtual void release() = 0;
    virtual SubmitResult submit(const KeyImage& image) = 0;
    // Several images at once, as one frame; names each refused image.
    virtual SubmitReport submitImages(const std::vector<KeyImage>& images) = 0;
    virtual void setBrightness(double fraction) = 0;
    virtual void setOnInput(std::function<void(const KeypadInputEvent&)> handler) = 0;
    virtual void setOnStateChange(std::function<void(const TakeoverState&)> handler) = 0;
};

}  // namespace vazadar
