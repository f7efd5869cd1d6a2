#pragma once
// Validation of the link a press on a key without a session opens.
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

enum class EmptyKeyURLError { tooLong, malformed, forbiddenScheme, insecureHTTP };

template <>
struct RawValueNames<EmptyKeyURLError> {
    static constexpr std::string_view typeName = "EmptyKeyURLError";
    static constexpr RawValueTable<EmptyKeyURLError, 4> table{{
        {EmptyKeyURLError::tooLong, "tooLong"},
        {EmptyKeyURLError::malformed, "malformed"},
        {EmptyKeyURLError::forbiddenScheme, "forbiddenScheme"},
        {EmptyKeyURLError::insecureHTTP, "insecureHTTP"},
    }};
};

// The sentence the settings page shows.
std::string_view userMessage(EmptyKeyURLError error);

// Success holds the URL, or nothing when the text is empty (no link configured).
using EmptyKeyURLResult = std::expected<std::optional<URL>, EmptyKeyURLError>;

struct EmptyKeyURLValidator {
    EmptyKeyURLValidator() = delete;

    static constexpr size_t maximumBytes = 512;
    static constexpr size_t maximumSchemeBytes = 32;

    static const std::set<std::string, std::less<>>& forbiddenSchemes();
    static const std::set<std::string, std::less<>>& plainHTTPHosts();

    // Trims spaces, tabs, carriage returns and line feeds, then checks length, characters,
    // URI syntax, scheme, credentials, the forbidden schemes and the HTTP rules, in that order.
    static EmptyKeyURLResult validate(std::string_view text);
    // Only space, tab, carriage return and line feed.
    static std::string_view trim(std::string_view text);
};

}  // namespace vazadar
