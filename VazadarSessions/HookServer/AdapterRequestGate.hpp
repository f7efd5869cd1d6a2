#pragma once
// What the hook server needs of the adapter API it forwards "/a" requests to.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

namespace vazadar {

class AdapterRequestGate {
public:
    virtual ~AdapterRequestGate() = default;
    // A response that refuses the request from its head, or nothing to let it through.
    virtual std::optional<HTTPResponse> guardRequest(const std::map<std::string, std::string>& headers, bool chunked,
                                                     size_t declaredLength, bool isUnixSocket) = 0;
    // False when too many requests are in flight; otherwise `reply` is called later, from any thread.
    virtual bool submit(HTTPRequest request, std::function<void(HTTPResponse)> reply) = 0;
    // 503 with Retry-After 1 and the limit_exceeded body.
    virtual HTTPResponse busyResponse() const = 0;
};

}  // namespace vazadar
