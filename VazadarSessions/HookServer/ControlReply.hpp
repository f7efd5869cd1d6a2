#pragma once
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The answer to a control command or a test-control request.
struct ControlReply {
    int status = 200;
    std::string json;

    bool operator==(const ControlReply&) const = default;
};

inline void hashInto(Hasher& h, const ControlReply& v) { h.combineAll(v.status, v.json); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::ControlReply);
