#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarDevice/Transport/TransportError.hpp"

namespace vazadar {

// How the keypad device reaches the keypad's HID interface.
class KeypadTransport {
public:
    using ArrivalHandler = std::function<void(const DeviceIdentity&, bool initial)>;
    using RemovalHandler = std::function<void()>;
    using InputHandler = std::function<void(const std::vector<uint8_t>&)>;

    virtual ~KeypadTransport() = default;

    virtual void setOnArrival(ArrivalHandler handler) = 0;
    virtual void setOnRemoval(RemovalHandler handler) = 0;
    virtual void setOnInputReport(InputHandler handler) = 0;

    virtual std::optional<DeviceIdentity> identity() = 0;
    virtual bool isOpen() = 0;
    // The held interface's USB device (what re-enumeration resets), when known.
    virtual std::optional<std::string> usbDevice() = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual std::expected<void, TransportError> open(bool seize) = 0;
    virtual void close() = 0;
    virtual std::expected<void, TransportError> setReport(const std::vector<uint8_t>& report) = 0;
    // Hands the input handler, on the calling thread, every report that has arrived and not
    // been read yet; returns at once when there is none.
    virtual void readPendingInput() {}
};

}  // namespace vazadar
