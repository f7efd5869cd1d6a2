#include "VazadarPlatform/Net/TLSClientSetup.hpp"

#include <openssl/ssl.h>

#include <boost/asio/buffer.hpp>

#include "VazadarPlatform/Net/URLParts.hpp"

namespace vazadar {

std::optional<TLSTarget> TLSTarget::parse(const std::string& url, bool webSocket) {
    const std::string_view scheme = url.starts_with("https://")                ? "https://"
                                    : webSocket && url.starts_with("wss://") ? "wss://"
                                                                              : "";
    if (scheme.empty() || url.find('#') != std::string::npos) return std::nullopt;
    auto parts = URLParts::parse(url);
    if (!parts || !parts->host || parts->host->empty() || parts->user) return std::nullopt;
    const size_t pathStart = url.find_first_of("/?", scheme.size());
    TLSTarget target{*parts->host, parts->port.value_or("443"), pathStart == std::string::npos ? "/" : url.substr(pathStart)};
    if (target.path.front() == '?') target.path.insert(0, "/");
    return target;
}

std::string TLSTarget::hostHeader() const { return port == "443" ? host : host + ":" + port; }

std::shared_ptr<boost::asio::ssl::context> verifyingTLSContext(const TLSClientOptions& options) {
    namespace ssl = boost::asio::ssl;
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    context->set_default_verify_paths();
    context->set_verify_mode(ssl::verify_peer);
    if (options.extraTrustAnchorPEM) {
        boost::system::error_code error;
        context->add_certificate_authority(boost::asio::buffer(*options.extraTrustAnchorPEM), error);
        if (error) return nullptr;
    }
    return context;
}

bool requireTLSHost(ssl_st* connection, const std::string& host) {
    return SSL_set_tlsext_host_name(connection, host.c_str()) == 1 && SSL_set1_host(connection, host.c_str()) == 1;
}

}  // namespace vazadar
