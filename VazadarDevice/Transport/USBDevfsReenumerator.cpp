#include "VazadarDevice/Transport/USBDevfsReenumerator.hpp"

#include "VazadarPlatform/HID/USBDeviceReset.hpp"

namespace vazadar {

namespace {
const DeviceIdentity& keypad() { return DeviceIdentity::mxCreativeKeypad(); }

TransportError transportError(const USBResetFailure& failure) {
    int32_t code = TransportError::generalError;
    switch (failure.kind) {
        case USBResetFailure::Kind::udevUnavailable: code = TransportError::generalError; break;
        case USBResetFailure::Kind::noDevice: code = TransportError::noDevice; break;
        case USBResetFailure::Kind::notMatching: code = TransportError::unsupported; break;
        case USBResetFailure::Kind::noNode: code = TransportError::noDevice; break;
        case USBResetFailure::Kind::systemError: code = TransportError::codeForErrno(failure.error); break;
    }
    return TransportError{code, TransportError::describe(code)};
}
}  // namespace

std::optional<std::string> USBDevfsReenumerator::keypadUSBDeviceAbove(const std::string& syspath) {
    return USBDeviceReset::findDeviceAbove(syspath, keypad().vendorID, keypad().productID);
}

std::expected<void, TransportError> USBDevfsReenumerator::reenumerate(const DeviceIdentity& identity,
                                                                      const std::optional<std::string>& usbDevice) {
    if (identity.vendorID != keypad().vendorID || identity.productID != keypad().productID || !usbDevice)
        return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    auto reset = USBDeviceReset::reset(*usbDevice, keypad().vendorID, keypad().productID);
    if (!reset) return std::unexpected(transportError(reset.error()));
    return {};
}

}  // namespace vazadar
