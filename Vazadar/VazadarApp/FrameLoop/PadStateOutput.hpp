#pragma once
// The pad state the projector hands the phone pad service: the model and its parts, the
// page, and the layout identity as the pad's map.
#include <cstdint>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct PadStateOutput {
    JSONValue model;
    JSONValue surfaces;
    JSONValue theme;
    int64_t page = 0;
    int64_t pageCount = 1;
    std::string map;
    JSONValue focus;
    bool operator==(const PadStateOutput&) const = default;
};

}  // namespace vazadar
