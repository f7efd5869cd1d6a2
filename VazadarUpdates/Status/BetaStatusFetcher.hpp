#pragma once
// One bounded GET of the signed release status: no cookies, no cache, no credentials, a 3xx
// handed back as the answer (never followed), the report headers only to the service host.
#include <expected>
#include <map>
#include <string>
#include <variant>

#include "VazadarPlatform/Net/HTTPSClient.hpp"
#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarUpdates/Status/BetaFetchError.hpp"

namespace vazadar {

class BetaStatusFetcher {
public:
    static constexpr size_t maxResponseBytes = 65536;
    static constexpr double defaultTimeout = 20;

    // A status failure, or the HTTP client's own (offline, time-out, TLS, ...).
    using Failure = std::variant<BetaFetchError, HTTPSClient::Failure>;

    BetaStatusFetcher(const std::string& appVersion, URL url, std::map<std::string, std::string> headers,
                      HTTPSClient::Options options = {}, double timeout = defaultTimeout);

    const URL& url() const { return url_; }
    // "Vazadar/" followed by the application's version.
    const std::string& userAgent() const { return userAgent_; }
    const std::map<std::string, std::string>& headers() const { return headers_; }

    // GET with "User-Agent", then the extra headers when the URL is the service's.
    HTTPSClient::Request makeRequest() const;
    // The body of a 200 answer of at most maxResponseBytes. Blocks; any thread.
    std::expected<std::string, Failure> fetch() const;

    // https, the service host (any case), no user or password, no port or 443.
    static bool isAllowedServiceURL(const URL& url);

private:
    URL url_;
    std::string userAgent_;
    std::map<std::string, std::string> headers_;
    HTTPSClient client_;
    double timeout_;
};

}  // namespace vazadar
