#include "VazadarDevice/Transport/SimUSBReenumerator.hpp"

namespace vazadar {

std::expected<void, TransportError> SimUSBReenumerator::reenumerate(const DeviceIdentity& identity,
                                                                    const std::optional<std::string>& usbDevice) {
    {
        std::lock_guard guard(lock_);
        ++calls_;
    }
    const auto& keypad = DeviceIdentity::mxCreativeKeypad();
    if (identity.vendorID != keypad.vendorID || identity.productID != keypad.productID || !usbDevice)
        return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    auto source = source_.lock();
    if (!source) return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    source->unplug();
    if (comesBack_) {
        std::weak_ptr<SimHIDSource> weak = source;
        queue_.asyncAfter(gap_, [weak] {
            if (auto s = weak.lock()) s->plugIn();
        });
    }
    return {};
}

int SimUSBReenumerator::calls() {
    std::lock_guard guard(lock_);
    return calls_;
}

}  // namespace vazadar
