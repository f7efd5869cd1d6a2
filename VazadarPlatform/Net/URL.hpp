#pragma once
// A URL held as its text. Only texts that parse as an RFC 3986 URI reference are URLs.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct URL {
    std::string absoluteString{};

    // Nothing for an empty text or one that is not a URI reference.
    static std::optional<URL> fromString(std::string_view text);
    // A URL known to be valid (a literal in code); an invalid text is kept as given.
    static URL literal(std::string_view text) { return URL{std::string(text)}; }

    bool operator==(const URL&) const = default;
};

inline void hashInto(Hasher& h, const URL& url) { h.combine(url.absoluteString); }

// JSON: a string holding the URL; a string that is no URL is data corrupted.
JSON toJSON(const URL& url);
DecodeResult<URL> fromJSON(const JSONIn& in, JSONTag<URL>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::URL);
