#include "VazadarPhonePad/RelayNet/HTTPSRelayHTTPExecutor.hpp"

namespace vazadar {

void HTTPSRelayHTTPExecutor::execute(boost::asio::io_context& io, Request request, Completion completion) {
    HTTPSClient::Request call;
    call.method = std::move(request.method);
    call.url = std::move(request.url);
    call.headers = std::move(request.headers);
    call.body = std::move(request.body);
    call.bodyLimit = maxReplyBytes;
    call.timeout = request.timeout;
    client_.start(io, std::move(call), [completion = std::move(completion)](HTTPSClient::Result result) {
        if (!result) return completion(std::nullopt);
        completion(Response{static_cast<int>(result->status), std::move(result->headers), std::move(result->body)});
    });
}

}  // namespace vazadar
