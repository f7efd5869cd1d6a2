#include "VazadarDevice/Transport/HIDPPError.hpp"

#include <fmt/format.h>

namespace vazadar {

std::string hidppErrorName(uint8_t code) {
    switch (code) {
        case 1: return "UNKNOWN";
        case 2: return "INVALID_ARGUMENT";
        case 3: return "OUT_OF_RANGE";
        case 4: return "HW_ERROR";
        case 5: return "LOGITECH_INTERNAL";
        case 6: return "INVALID_FEATURE_INDEX";
        case 7: return "INVALID_FUNCTION_ID";
        case 8: return "BUSY";
        case 9: return "UNSUPPORTED";
        default: return fmt::format("code 0x{:02X}", code);
    }
}

std::string HIDPPError::description() const {
    switch (kind) {
        case Kind::writeFailed: return "write failed: " + transport.message;
        case Kind::device: return "device error " + hidppErrorName(code);
        case Kind::timeout: return "no reply (timeout)";
        case Kind::cancelled: return "cancelled";
        case Kind::busy: return "client busy";
    }
    return "unknown";
}

}  // namespace vazadar
