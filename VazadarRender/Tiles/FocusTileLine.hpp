#pragma once
// One transcript line of the focus text tile: dimmed when older than the latest message,
// marked as a tool line, or plain text without markdown.
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct FocusTileLine {
    std::string text;
    bool dim = false;
    bool tool = false;
    bool plain = false;

    bool operator==(const FocusTileLine&) const = default;
};

inline void hashInto(Hasher& h, const FocusTileLine& l) { h.combineAll(l.text, l.dim, l.tool, l.plain); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::FocusTileLine);
