#pragma once
// A short message shown on a key.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

struct Notice {
    enum class Tone { neutral, attention, error };

    std::string title;
    std::optional<std::string> detail;
    Tone tone = Tone::neutral;

    bool operator==(const Notice&) const = default;
};

std::string_view toString(Notice::Tone tone);
template <>
std::optional<Notice::Tone> fromString<Notice::Tone>(std::string_view raw);
JSON toJSON(Notice::Tone tone);
DecodeResult<Notice::Tone> fromJSON(const JSONIn& in, JSONTag<Notice::Tone>);

inline void hashInto(Hasher& h, const Notice& notice) {
    h.combineAll(notice.title, notice.detail, toString(notice.tone));
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::Notice);
