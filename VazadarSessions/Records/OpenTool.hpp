#pragma once
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// A tool call that started and has not finished.
struct OpenTool {
    std::string id;
    std::string name;
    std::string label;
    std::optional<std::string> question = std::nullopt;

    bool operator==(const OpenTool&) const = default;
};

inline void hashInto(Hasher& h, const OpenTool& t) { h.combineAll(t.id, t.name, t.label, t.question); }

}  // namespace vazadar
