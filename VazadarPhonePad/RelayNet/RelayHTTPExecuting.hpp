#pragma once
// One HTTP exchange for the relay client. Any status is a result (a 3xx too, never followed);
// nothing is a transport problem. The completion runs once, on the thread running `io`.
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "VazadarPhonePad/RelayNet/RelayReplies.hpp"

namespace vazadar {

class RelayHTTPExecuting {
public:
    struct Request {
        std::string method;
        std::string url;
        RelayHTTPHeaders headers;
        // None: no body at all (not an empty one).
        std::optional<std::string> body;
        double timeout = 10;
    };
    struct Response {
        int status = 0;
        RelayHTTPHeaders headers;
        std::string body;
    };
    using Completion = std::function<void(std::optional<Response>)>;

    virtual ~RelayHTTPExecuting() = default;
    virtual void execute(boost::asio::io_context& io, Request request, Completion completion) = 0;
};

}  // namespace vazadar
