#include "VazadarSessions/Sources/Antigravity/AntigravityWorkspaceResult.hpp"

#include <boost/url/parse.hpp>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

std::optional<std::string> localFilePath(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return std::nullopt;
    if (parsed->scheme_id() != boost::urls::scheme::file) return std::nullopt;
    if (parsed->has_authority()) {
        std::string host = parsed->host();
        if (!host.empty() && host != "localhost") return std::nullopt;
        if (parsed->has_userinfo() || parsed->has_port()) return std::nullopt;
    }
    return std::string(parsed->path());
}

}  // namespace

AntigravityWorkspaceResult AntigravityWorkspaceResult::fromWorkspaceURIs(std::string_view text) {
    std::vector<std::string> elements;
    if (auto decoded = JSONValue::decode(text)) {
        if (const auto* array = decoded->arrayValue()) {
            for (const auto& element : *array) {
                auto string = element.stringValue();
                if (!string) {
                    elements.clear();
                    break;
                }
                elements.emplace_back(*string);
            }
        }
    }
    AntigravityWorkspaceResult result;
    std::optional<std::string> first;
    for (const auto& element : elements) {
        auto path = localFilePath(element);
        if (!path) return AntigravityWorkspaceResult{false, std::nullopt, std::nullopt};
        if (!first) first = std::move(path);
    }
    if (!first) return result;
    std::string cwd = *first;
    if (cwd.empty()) cwd = "/";
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();
    result.cwd = cwd;
    auto slash = cwd.rfind('/');
    std::string folder = slash == std::string::npos ? cwd : cwd.substr(slash + 1);
    if (!folder.empty() && folder != "/") result.folder = folder;
    return result;
}

}  // namespace vazadar
