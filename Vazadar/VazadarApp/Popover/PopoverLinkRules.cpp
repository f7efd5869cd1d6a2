#include "Vazadar/VazadarApp/Popover/PopoverLinkRules.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <cctype>
#include <string>

#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {

namespace {

struct Parts {
    std::string scheme;
    std::string host;
    std::string path;
};

std::optional<Parts> httpsParts(const URL& url) {
    const auto parsed = boost::urls::parse_absolute_uri(url.absoluteString);
    if (!parsed || !parsed->has_authority()) return std::nullopt;
    Parts parts{std::string(parsed->scheme()), parsed->encoded_host().decode(), parsed->encoded_path().decode()};
    for (auto* text : {&parts.scheme, &parts.host}) {
        std::ranges::transform(*text, text->begin(), [](unsigned char c) { return std::tolower(c); });
    }
    if (parts.scheme != "https" || parts.host.empty() || parsed->has_userinfo()) return std::nullopt;
    return parts;
}

}  // namespace

bool PopoverLinkRules::isDownloadAddress(const URL& url) { return httpsParts(url).has_value(); }

bool PopoverLinkRules::isHelpPage(const URL& url) {
    const auto parts = httpsParts(url);
    return parts && parts->host == StatusCopy::websiteHost && parts->path.starts_with("/help/") &&
           parts->path.find("/../") == std::string::npos;
}

}  // namespace vazadar
