#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "VazadarDevice/Transport/TransportError.hpp"

namespace vazadar {

// Name of a HID++ 2.0 error code.
std::string hidppErrorName(uint8_t code);

struct HIDPPError {
    enum class Kind { writeFailed, device, timeout, cancelled, busy };
    Kind kind = Kind::timeout;
    TransportError transport;  // writeFailed
    uint8_t code = 0;          // device

    static HIDPPError writeFailed(TransportError e) { return {Kind::writeFailed, std::move(e), 0}; }
    static HIDPPError device(uint8_t c) { return {Kind::device, {}, c}; }
    static HIDPPError timeout() { return {Kind::timeout, {}, 0}; }
    static HIDPPError cancelled() { return {Kind::cancelled, {}, 0}; }
    static HIDPPError busy() { return {Kind::busy, {}, 0}; }

    std::string description() const;
    bool operator==(const HIDPPError&) const = default;
};

}  // namespace vazadar
