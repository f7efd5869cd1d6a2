#include "VazadarUpdates/Status/BetaStatusFetcher.hpp"

#include <algorithm>

#include "VazadarPlatform/Net/URLParts.hpp"
#include "VazadarUpdates/Channel/UpdateService.hpp"

namespace vazadar {

namespace {

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void setHeader(HTTPSClient::Headers& headers, const std::string& name, const std::string& value) {
    const auto same = [&](const auto& entry) { return lowercased(entry.first) == lowercased(name); };
    headers.erase(std::remove_if(headers.begin(), headers.end(), same), headers.end());
    headers.emplace_back(name, value);
}

}  // namespace

BetaStatusFetcher::BetaStatusFetcher(const std::string& appVersion, URL url, std::map<std::string, std::string> headers,
                                     HTTPSClient::Options options, double timeout)
    : url_(std::move(url)), userAgent_("Vazadar/" + appVersion), headers_(std::move(headers)), client_(std::move(options)), timeout_(timeout) {}

HTTPSClient::Request BetaStatusFetcher::makeRequest() const {
    HTTPSClient::Request request;
    request.method = "GET";
    request.url = url_.absoluteString;
    request.bodyLimit = maxResponseBytes;
    request.timeout = timeout_;
    setHeader(request.headers, "User-Agent", userAgent_);
    if (isAllowedServiceURL(url_))
        for (const auto& [name, value] : headers_) setHeader(request.headers, name, value);
    return request;
}

std::expected<std::string, BetaStatusFetcher::Failure> BetaStatusFetcher::fetch() const {
    auto response = client_.fetch(makeRequest());
    if (!response) {
        if (response.error() == HTTPSClient::Failure::tooLarge) return std::unexpected(BetaFetchError::of(BetaFetchError::Kind::tooLarge));
        if (response.error() == HTTPSClient::Failure::malformed) return std::unexpected(BetaFetchError::of(BetaFetchError::Kind::notHTTP));
        return std::unexpected(response.error());
    }
    if (response->status != 200) return std::unexpected(BetaFetchError::http(static_cast<int>(response->status)));
    return std::move(response->body);
}

bool BetaStatusFetcher::isAllowedServiceURL(const URL& url) {
    const auto parts = URLParts::parse(url.absoluteString);
    if (!parts) return false;
    if (!parts->scheme || lowercased(*parts->scheme) != "https") return false;
    if (!parts->host || lowercased(*parts->host) != UpdateService::host()) return false;
    if (parts->user || parts->password) return false;
    return !parts->port || parts->port->empty() || *parts->port == "443";
}

}  // namespace vazadar
