#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The USB identity of a keypad.
struct DeviceIdentity {
    uint16_t vendorID = 0;
    uint16_t productID = 0;
    std::string name;

    static constexpr uint16_t logitechVendorID = 0x046D;
    static constexpr uint16_t mxCreativeKeypadProductID = 0xC354;
    // Vendor-defined HID usage page of the keypad's display interface.
    static constexpr uint16_t vendorUsagePage = 0xFF43;

    static const DeviceIdentity& mxCreativeKeypad();
    // The keypads the driver accepts by vendor and product id.
    static const std::vector<DeviceIdentity>& supported();
    // Product ids of `supported()`, in order.
    static std::vector<uint16_t> supportedProductIDs();

    bool operator==(const DeviceIdentity&) const = default;
};

void hashInto(Hasher& hasher, const DeviceIdentity& value);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::DeviceIdentity);
