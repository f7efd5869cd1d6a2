#include "Vazadar/VazadarApp/Shell/URLCommand.hpp"

#include <vector>

#include <boost/url/parse.hpp>

#include "VazadarContracts/Settings/VazadarVariant.hpp"

namespace vazadar {

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    for (auto& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string joined(const std::vector<std::string>& pieces, size_t from) {
    std::string result;
    for (size_t i = from; i < pieces.size(); ++i) {
        if (!result.empty()) result += "/";
        result += pieces[i];
    }
    return result;
}

}  // namespace

std::optional<std::string> URLCommand::scheme(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed || parsed->scheme().empty()) return std::nullopt;
    return lowered(parsed->scheme());
}

bool URLCommand::isOwnScheme(std::string_view text) { return scheme(text) == VazadarVariant::urlScheme; }

URLCommand URLCommand::of(std::string_view text) {
    auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed) return {};
    std::vector<std::string> pieces;
    for (auto segment : parsed->segments())
        if (!segment.empty()) pieces.push_back(lowered(segment));
    std::string host = parsed->has_authority() ? lowered(parsed->encoded_host().decode()) : std::string();
    if (!host.empty()) return {host, joined(pieces, 0)};
    if (!pieces.empty()) return {pieces.front(), joined(pieces, 1)};
    return {};
}

}  // namespace vazadar
