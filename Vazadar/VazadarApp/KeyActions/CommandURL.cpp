#include "Vazadar/VazadarApp/KeyActions/CommandURL.hpp"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <vector>

namespace vazadar {

namespace {
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

std::string joined(const std::vector<std::string>& pieces, size_t from) {
    std::string out;
    for (size_t i = from; i < pieces.size(); ++i) {
        if (i > from) out += '/';
        out += pieces[i];
    }
    return out;
}
}  // namespace

std::pair<std::string, std::string> CommandURL::split(const URL& url) {
    const auto parsed = boost::urls::parse_uri_reference(url.absoluteString);
    if (!parsed) return {};
    std::vector<std::string> pieces;
    std::string path = parsed->encoded_path().decode();
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start) pieces.push_back(lower(path.substr(start, end - start)));
        start = end + 1;
    }
    std::string host = parsed->has_authority() ? parsed->encoded_host().decode() : std::string();
    if (!host.empty()) return {lower(std::move(host)), joined(pieces, 0)};
    if (!pieces.empty()) return {pieces.front(), joined(pieces, 1)};
    return {};
}

}  // namespace vazadar
