#include "VazadarContracts/Pad/Notice.hpp"

namespace vazadar {

std::string_view toString(Notice::Tone tone) {
    switch (tone) {
        case Notice::Tone::neutral: return "neutral";
        case Notice::Tone::attention: return "attention";
        case Notice::Tone::error: return "error";
    }
    return "neutral";
}

template <>
std::optional<Notice::Tone> fromString<Notice::Tone>(std::string_view raw) {
    for (auto tone : {Notice::Tone::neutral, Notice::Tone::attention, Notice::Tone::error}) {
        if (toString(tone) == raw) return tone;
    }
    return std::nullopt;
}

JSON toJSON(Notice::Tone tone) { return JSON(std::string(toString(tone))); }

DecodeResult<Notice::Tone> fromJSON(const JSONIn& in, JSONTag<Notice::Tone>) {
    auto text = in.string();
    if (!text) return std::unexpected(text.error());
    if (auto tone = fromString<Notice::Tone>(*text)) return *tone;
    return std::unexpected(in.corrupted("Cannot initialize Tone from invalid String value " + *text));
}

}  // namespace vazadar
