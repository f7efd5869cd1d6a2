#include "VazadarContracts/Device/DeviceIdentity.hpp"

namespace vazadar {

const DeviceIdentity& DeviceIdentity::mxCreativeKeypad() {
    static const DeviceIdentity identity{logitechVendorID, mxCreativeKeypadProductID, "MX Creative Keypad"};
    return identity;
}

const std::vector<DeviceIdentity>& DeviceIdentity::supported() {
    static const std::vector<DeviceIdentity> list{mxCreativeKeypad()};
    return list;
}

std::vector<uint16_t> DeviceIdentity::supportedProductIDs() {
    std::vector<uint16_t> ids;
    for (const auto& identity : supported()) ids.push_back(identity.productID);
    return ids;
}

void hashInto(Hasher& hasher, const DeviceIdentity& value) {
    hasher.combineAll(value.vendorID, value.productID, value.name);
}

}  // namespace vazadar
