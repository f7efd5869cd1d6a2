#pragma once
// The components of a URI reference (RFC 3986), as far as it names them.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct URLParts {
    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    // The host as written (IPv6 literals keep their brackets); absent without an authority.
    std::optional<std::string> host;
    std::optional<std::string> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool operator==(const URLParts&) const = default;

    // Nothing for an empty text or one that is not a URI reference. Components keep their
    // percent-escapes except the path, which is decoded.
    static std::optional<URLParts> parse(std::string_view text);
};

}  // namespace vazadar
