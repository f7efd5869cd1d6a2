#include "VazadarDevice/Transport/HIDDeviceSource.hpp"

#include <algorithm>

#include "VazadarContracts/Device/DeviceIdentity.hpp"

namespace vazadar {

std::vector<HIDUsagePair> hidUsagePairs(std::span<const uint8_t> d) {
    std::vector<HIDUsagePair> pairs;
    struct Globals {
        uint32_t usagePage = 0;
    };
    std::vector<Globals> stack;
    Globals globals;
    std::vector<uint32_t> usages;
    int depth = 0;
    size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i];
        if (prefix == 0xFE) {  // long item
            if (i + 2 >= d.size()) break;
            i += 3 + d[i + 1];
            continue;
        }
        size_t size = prefix & 0x03;
        if (size == 3) size = 4;
        if (i + 1 + size > d.size()) break;
        uint32_t data = 0;
        for (size_t k = 0; k < size; ++k) data |= uint32_t(d[i + 1 + k]) << (8 * k);
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        if (type == 1) {  // global
            if (tag == 0) globals.usagePage = data;
            else if (tag == 0xA) stack.push_back(globals);
            else if (tag == 0xB && !stack.empty()) {
                globals = stack.back();
                stack.pop_back();
            }
        } else if (type == 2) {  // local
            if (tag == 0) usages.push_back(size == 4 ? data : (globals.usagePage << 16) | data);
        } else if (type == 0) {  // main
            if (tag == 0xA) {
                if (depth == 0 && data == 0x01) {
                    uint32_t full = usages.empty() ? (globals.usagePage << 16) : usages.front();
                    pairs.push_back({static_cast<int>(full >> 16), static_cast<int>(full & 0xFFFF)});
                }
                ++depth;
            } else if (tag == 0xC) {
                depth = std::max(0, depth - 1);
            }
            usages.clear();
        }
        i += 1 + size;
    }
    return pairs;
}

bool isKeypadVendorInterface(const HIDInterfaceInfo& info) {
    if (!info.vendorID || *info.vendorID != DeviceIdentity::logitechVendorID) return false;
    if (!info.productID || *info.productID < 0 || *info.productID > 0xFFFF) return false;
    const HIDUsagePair display{DeviceIdentity::vendorUsagePage, 0x1A10};
    return std::find(info.usagePairs.begin(), info.usagePairs.end(), display) != info.usagePairs.end();
}

}  // namespace vazadar
