#pragma once
// A plain-HTTP client for servers on 127.0.0.1: no proxy, no redirects (a 3xx is handed back
// like any status), the body limit enforced while reading (an announced larger length is
// refused before the body), and a deadline per call. Calls run on the client's own thread;
// `fetch` runs one call on its own io_context and waits for it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vazadar {

class SerialQueue;

class LoopbackHTTPClient {
public:
    struct Request {
        std::string method = "GET";
        uint16_t port = 0;
        std::string target = "/";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        size_t bodyLimit = 65536;
        double timeout = 3;
    };
    struct Response {
        unsigned status = 0;
        std::string body;
        // In the order received.
        std::vector<std::pair<std::string, std::string>> headers;
    };
    enum class Failure { connection, timedOut, tooLarge, malformed, cancelled };
    using Result = std::expected<Response, Failure>;
    using Completion = std::function<void(Result)>;

    explicit LoopbackHTTPClient(std::string label);
    // Ends the running calls (their completions see `cancelled`) and joins the thread.
    ~LoopbackHTTPClient();
    LoopbackHTTPClient(const LoopbackHTTPClient&) = delete;
    LoopbackHTTPClient& operator=(const LoopbackHTTPClient&) = delete;

    // The completion runs once, on the client's thread.
    void send(Request request, Completion completion);
    // Ends every running call with `cancelled`; later calls run normally.
    void cancelAll();

    // One call on a private io_context, waited for at most the request's timeout.
    static Result fetch(const Request& request);

    struct Call;

private:
    std::shared_ptr<SerialQueue> queue_;
    std::mutex lock_;
    std::set<std::shared_ptr<Call>> calls_;
};

}  // namespace vazadar
