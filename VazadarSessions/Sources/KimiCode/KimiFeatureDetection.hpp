#pragma once
// Whether a Kimi server's OpenAPI and AsyncAPI documents offer every endpoint the keypad
// answers use.
#include <string_view>

namespace vazadar {

struct KimiFeatureDetectionResult {
    bool isCompatible = false;
    bool isReachable = false;
    bool operator==(const KimiFeatureDetectionResult&) const = default;
};

struct KimiFeatureDetection {
    static constexpr size_t documentLimit = 5 * 1024 * 1024;
    // isReachable is always true here; the fetching side reports unreachable servers.
    static KimiFeatureDetectionResult evaluate(std::string_view openAPI, std::string_view asyncAPI);
};

}  // namespace vazadar
