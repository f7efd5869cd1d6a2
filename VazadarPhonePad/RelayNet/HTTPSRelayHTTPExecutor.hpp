#pragma once
// The relay client's HTTP exchanges over verified HTTPS (`HTTPSClient`): no cookies, no cache,
// no stored credentials, redirects returned as their status. Replies are read up to 1 MiB.
#include "VazadarPhonePad/RelayNet/RelayHTTPExecuting.hpp"
#include "VazadarPlatform/Net/HTTPSClient.hpp"

namespace vazadar {

class HTTPSRelayHTTPExecutor : public RelayHTTPExecuting {
public:
    static constexpr size_t maxReplyBytes = 1024 * 1024;

    explicit HTTPSRelayHTTPExecutor(HTTPSClient::Options options = {}) : client_(std::move(options)) {}
    void execute(boost::asio::io_context& io, Request request, Completion completion) override;

private:
    HTTPSClient client_;
};

}  // namespace vazadar
