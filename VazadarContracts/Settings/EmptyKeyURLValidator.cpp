#include "VazadarContracts/Settings/EmptyKeyURLValidator.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"

namespace vazadar {

std::string_view userMessage(EmptyKeyURLError error) {
    switch (error) {
        case EmptyKeyURLError::tooLong: return "This link is too long. Use 512 characters or fewer.";
        case EmptyKeyURLError::malformed:
            return "Enter a full link, with no spaces, that starts with https:// or an app prefix such as yourapp://.";
        case EmptyKeyURLError::forbiddenScheme:
            return "Vazadar does not open this kind of link, for your safety. Use an https:// link or an app link.";
        case EmptyKeyURLError::insecureHTTP: return "Use https:// for web links. Plain http:// works only for localhost.";
    }
    return "";
}

const std::set<std::string, std::less<>>& EmptyKeyURLValidator::forbiddenSchemes() {
    static const std::set<std::string, std::less<>> schemes{
        "file",         "javascript", "data",     "vbscript",        "about",  "blob",
        std::string(VazadarVariant::urlScheme),   "x-apple.systempreferences", "ms-settings",  "ms-msdt",
        "search-ms",    "ms-appinstaller",        "ms-cxh", "ms-cxh-full", "ms-officecmd", "shell",
        "mk",           "res",        "its",      "ms-its",          "mhtml",  "ftp",
        "smb",          "afp",        "nfs",      "dav",             "davs",   "telnet",
    };
    return schemes;
}

const std::set<std::string, std::less<>>& EmptyKeyURLValidator::plainHTTPHosts() {
    static const std::set<std::string, std::less<>> hosts{"localhost", "127.0.0.1", "[::1]", "::1"};
    return hosts;
}

std::string_view EmptyKeyURLValidator::trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool validSchemeGrammar(std::string_view scheme) {
    if (scheme.empty() || scheme.size() > EmptyKeyURLValidator::maximumSchemeBytes) return false;
    if (!(scheme[0] >= 'a' && scheme[0] <= 'z')) return false;
    for (char c : scheme.substr(1)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

EmptyKeyURLResult EmptyKeyURLValidator::validate(std::string_view text) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return std::optional<URL>{};
    if (trimmed.size() > maximumBytes) return std::unexpected(EmptyKeyURLError::tooLong);

    for (char32_t c : unicode::decodeUTF8(trimmed)) {
        if (c < 0x20 || c == 0x7F || unicode::isWhitespaceOrNewline(c)) return std::unexpected(EmptyKeyURLError::malformed);
    }
    // Invalid UTF-8 is no link.
    if (!unicode::isValidUTF8(trimmed)) return std::unexpected(EmptyKeyURLError::malformed);

    auto parsed = boost::urls::parse_uri(boost::core::string_view(trimmed.data(), trimmed.size()));
    if (!parsed) return std::unexpected(EmptyKeyURLError::malformed);
    boost::urls::url url(*parsed);
    if (!url.has_scheme()) return std::unexpected(EmptyKeyURLError::malformed);

    const std::string scheme = asciiLower(std::string_view(url.scheme().data(), url.scheme().size()));
    if (!validSchemeGrammar(scheme)) return std::unexpected(EmptyKeyURLError::malformed);
    if (url.has_userinfo()) return std::unexpected(EmptyKeyURLError::malformed);
    if (forbiddenSchemes().contains(scheme)) return std::unexpected(EmptyKeyURLError::forbiddenScheme);

    try {
        url.set_scheme(scheme);
    } catch (...) {
        return std::unexpected(EmptyKeyURLError::malformed);
    }
    const bool hasHost = url.has_authority() && !url.encoded_host().empty();
    const URL result = URL::literal(std::string_view(url.buffer().data(), url.buffer().size()));

    if (scheme == "https") {
        if (!hasHost) return std::unexpected(EmptyKeyURLError::malformed);
        return std::optional<URL>(result);
    }
    if (scheme == "http") {
        if (!hasHost) return std::unexpected(EmptyKeyURLError::malformed);
        const std::string host = asciiLower(url.host());
        if (plainHTTPHosts().contains(host)) return std::optional<URL>(result);
        return std::unexpected(EmptyKeyURLError::insecureHTTP);
    }
    return std::optional<URL>(result);
}

}  // namespace vazadar
