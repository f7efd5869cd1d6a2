#include "VazadarIntegration/Core/HookCurlConfig.hpp"

#include <charconv>

#include "VazadarIntegration/Core/HookEndpointRules.hpp"

namespace vazadar::HookCurlConfig {
namespace {

std::string_view trimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

struct ParsedURL {
    std::string scheme, host, path;
    std::optional<long> port;
};

std::optional<ParsedURL> parseURL(std::string_view text) {
    ParsedURL url;
    const auto colon = text.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    url.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);
    const auto slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '<' || c == '>' || c == '\\') return std::nullopt;
    }
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    const auto portColon = authority.rfind(':');
    if (portColon != std::string_view::npos) {
        std::string_view digits = authority.substr(portColon + 1);
        long port = 0;
        if (digits.empty()) return std::nullopt;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        url.port = port;
        authority = authority.substr(0, portColon);
    }
    url.host = std::string(authority);
    const auto query = rest.find_first_of("?#");
    url.path = std::string(rest.substr(0, query));
    return url;
}

}  // namespace

std::string text(const HookEndpoint& endpoint, std::string_view path) {
    std::string out = std::string(commentLine) + "\n";
    if (const auto* socket = endpoint.asUnixSocket()) {
        out += "unix-socket = \"" + socket->path + "\"\n";
        out += "url = \"http://localhost" + std::string(path) + "\"\n";
    } else {
        out += "url = \"http://127.0.0.1:" + std::to_string(endpoint.asTCP()->port) + std::string(path) + "\"\n";
    }
    return out;
}

std::string question(const HookEndpoint& endpoint, std::string_view path) {
    return text(endpoint, std::string(path) + "?wait=1&kind=question") + "max-time = 610\n";
}

std::optional<Read> read(std::string_view bytes) {
    std::optional<std::string> socketPath;
    std::optional<ParsedURL> url;
    size_t at = 0;
    while (at <= bytes.size()) {
        const auto nl = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? bytes.size() + 1 : nl + 1;
        line = trimBlanks(line);
        if (line.empty()) continue;
        const auto first = line.find('"'), last = line.rfind('"');
        if (first == std::string_view::npos || first >= last) continue;
        const std::string value(line.substr(first + 1, last - first - 1));
        if (line.starts_with("unix-socket")) {
            socketPath = value;
        } else if (line.starts_with("url")) {
            url = parseURL(value);
        }
    }
    if (!url || url->scheme != "http") return std::nullopt;
    std::optional<HookEndpoint> endpoint;
    if (socketPath) {
        if (url->host == "localhost" && !url->port) endpoint = HookEndpoint::unixSocket(*socketPath);
    } else if (url->host == "127.0.0.1" && url->port && *url->port >= 1 && *url->port <= 65535) {
        endpoint = HookEndpoint::tcp(static_cast<uint16_t>(*url->port));
    }
    if (!endpoint || !HookEndpointRules::validate(*endpoint)) return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= url->path.size()) {
        const auto slash = url->path.find('/', start);
        const auto piece = url->path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!piece.empty()) segments.push_back(piece);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (segments.size() < 3 || segments[0] != "h" || !HookEndpointRules::validateToken(segments[1])) return std::nullopt;
    return Read{*endpoint, std::move(segments)};
}

std::optional<std::pair<HookEndpoint, std::string>> parseClaude(std::string_view bytes) {
    auto config = read(bytes);
    if (!config || config->segments.size() != 3) return std::nullopt;
    return std::pair{config->endpoint, config->segments[1]};
}

}  // namespace vazadar::HookCurlConfig
