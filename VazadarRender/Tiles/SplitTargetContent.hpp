#pragma once
// One target button of the split focus view: an option of a question, deny, allow or send.
#include <cstdint>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct SplitTargetContent {
    enum class Kind { option, deny, allow, send };

    Kind kind = Kind::option;
    int64_t number = 0;    // the option's badge number
    std::string label;
    std::string detail;    // second line (deny, allow, send)
    std::string keyLabel;  // the physical key's name in the corner badge; empty hides it
    bool picked = false;   // for deny, allow and send it counts like enabled
    bool multi = false;
    bool readOnly = false;
    bool dimmed = false;
    bool chosen = false;
    bool enabled = true;
    double progress = 0;   // hold progress; above 1 counts as 1
    std::string countLine;  // under the label of a narrow send button
    bool grid = false;

    bool operator==(const SplitTargetContent&) const = default;
};

template <>
struct RawValueNames<SplitTargetContent::Kind> {
    static constexpr std::string_view typeName = "SplitTargetContent.Kind";
    static constexpr RawValueTable<SplitTargetContent::Kind, 4> table{{
        {SplitTargetContent::Kind::option, "option"},
        {SplitTargetContent::Kind::deny, "deny"},
        {SplitTargetContent::Kind::allow, "allow"},
        {SplitTargetContent::Kind::send, "send"},
    }};
};

inline void hashInto(Hasher& h, const SplitTargetContent& c) {
    h.combineAll(c.kind, c.number, c.label, c.detail, c.keyLabel, c.picked, c.multi, c.readOnly, c.dimmed, c.chosen,
                 c.enabled, c.progress, c.countLine, c.grid);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SplitTargetContent);
