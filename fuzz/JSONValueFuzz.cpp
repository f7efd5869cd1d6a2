// Outside JSON bytes through the nesting pre-scan and the value decoder, then back out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = vazadar::JSONValue::decode(bytes);
    if (!value) return 0;
    auto encoded = value->sortedJSONData();
    if (!encoded) return 0;  // a number beyond a double's range reads as infinite and cannot be written
    auto again = vazadar::JSONValue::decode(*encoded);
    if (!again || !(*again == *value)) {
        // NaN never equals itself; decoded JSON holds no NaN.
        std::abort();
    }
    return 0;
}
