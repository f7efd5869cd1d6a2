#pragma once
// A short message shown on a key.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct Notice {
    enum class Tone { neutral, attention, error };

    std::string title;
    std::optional<std::string> detail;
    Tone tone = Tone::neutral;

    bool operator==(const Notice&) const = default;
};

template <>
struct RawValueNames<Notice::Tone> {
    static constexpr std::string_view typeName = "Tone";
    static constexpr RawValueTable<Notice::Tone, 3> table{{
        {Notice::Tone::neutral, "neutral"},
        {Notice::Tone::attention, "attention"},
        {Notice::Tone::error, "error"},
    }};
};

inline void hashInto(Hasher& h, const Notice& notice) {
    h.combineAll(notice.title, notice.detail, toString(notice.tone));
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::Notice);
