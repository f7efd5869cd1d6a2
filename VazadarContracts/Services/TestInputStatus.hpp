#pragma once
// What the test input reports about itself.
#include <cstdint>

namespace vazadar {

struct TestInputStatus {
    bool enabled = false;
    bool keyActions = false;
    int64_t queued = 0;

    bool operator==(const TestInputStatus&) const = default;
};

}  // namespace vazadar
