#pragma once
// The test input driver's state, as it reports it and as its status document carries it.
#include <cstdint>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

struct TestInputStatus {
    bool enabled = false;
    bool keyActions = false;
    int64_t queued = 0;

    bool operator==(const TestInputStatus&) const = default;
};

inline JSON toJSON(const TestInputStatus& v) {
    return JSONObjectOut().put("enabled", v.enabled).put("keyActions", v.keyActions).put("queued", v.queued).take();
}

}  // namespace vazadar
