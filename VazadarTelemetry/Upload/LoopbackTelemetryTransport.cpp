#include "VazadarTelemetry/Upload/LoopbackTelemetryTransport.hpp"

#include <boost/url/parse.hpp>

#include "VazadarPlatform/Net/LoopbackHTTPClient.hpp"

namespace vazadar {

LoopbackTelemetryTransport::LoopbackTelemetryTransport()
    : client_(std::make_unique<LoopbackHTTPClient>("com.vazadar.telemetry.loopback")) {}

LoopbackTelemetryTransport::~LoopbackTelemetryTransport() = default;

std::optional<LoopbackTelemetryTransport::Target> LoopbackTelemetryTransport::loopbackTarget(std::string_view url) {
    auto parsed = boost::urls::parse_absolute_uri(url);
    if (!parsed || parsed->scheme_id() != boost::urls::scheme::http) return std::nullopt;
    if (parsed->has_userinfo()) return std::nullopt;
    std::string host(parsed->encoded_host_address());
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (host != "127.0.0.1" && host != "localhost" && host != "::1" && host != "[::1]") return std::nullopt;
    Target target;
    if (parsed->has_port()) {
        if (parsed->port().empty() || parsed->port_number() == 0) return std::nullopt;
        target.port = parsed->port_number();
    }
    std::string path(parsed->encoded_path());
    if (path.empty()) path = "/";
    if (parsed->has_query()) path += "?" + std::string(parsed->encoded_query());
    target.target = std::move(path);
    return target;
}

void LoopbackTelemetryTransport::post(Request request, Completion completion) {
    auto target = loopbackTarget(request.url);
    if (!target) {
        completion(std::nullopt);
        return;
    }
    LoopbackHTTPClient::Request call;
    call.method = "POST";
    call.port = target->port;
    call.target = target->target;
    call.headers = {{"User-Agent", request.userAgent}, {"Content-Type", "application/json"}};
    call.body = std::move(request.body);
    call.bodyLimit = maxReplyBytes;
    call.timeout = request.timeout;
    client_->send(std::move(call), [completion = std::move(completion)](LoopbackHTTPClient::Result result) {
        if (!result) return completion(std::nullopt);
        completion(Response{result->status, std::move(result->headers), std::move(result->body)});
    });
}

void LoopbackTelemetryTransport::cancelAll() { client_->cancelAll(); }

}  // namespace vazadar
