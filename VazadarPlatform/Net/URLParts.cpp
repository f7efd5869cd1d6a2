#include "VazadarPlatform/Net/URLParts.hpp"

#include <boost/url/parse.hpp>

namespace vazadar {

std::optional<URLParts> URLParts::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed) return std::nullopt;
    const auto& url = *parsed;
    URLParts parts;
    if (url.has_scheme()) parts.scheme = std::string(url.scheme());
    if (url.has_userinfo()) {
        parts.user = std::string(url.encoded_user());
        if (url.has_password()) parts.password = std::string(url.encoded_password());
    }
    if (url.has_authority()) parts.host = std::string(url.encoded_host());
    if (url.has_port()) parts.port = std::string(url.port());
    parts.path = url.path();
    if (url.has_query()) parts.query = std::string(url.encoded_query());
    if (url.has_fragment()) parts.fragment = std::string(url.encoded_fragment());
    return parts;
}

}  // namespace vazadar
