#include "VazadarPlatform/Net/URL.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

#include <boost/url/parse.hpp>

namespace vazadar {

std::optional<URL> URL::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed) return std::nullopt;
    return URL{std::string(text)};
}

DecodeResult<URL> fromJSON(const JSONIn& in, JSONTag<URL>) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    auto url = URL::fromString(*s);
    if (!url) return std::unexpected(in.corrupted("Invalid URL string."));
    return *url;
}

JSON toJSON(const URL& url) { return JSON(url.absoluteString); }

}  // namespace vazadar
