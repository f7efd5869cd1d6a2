#pragma once
// A handler's answer and its bytes on the wire.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct HTTPResponse {
    int status = 200;
    std::string body;  // UTF-8, JSON text in every use
    std::optional<int> retryAfter;

    // The response bytes; `close` adds "Connection: close".
    std::string serialized(bool close) const;
    static std::string_view reasonPhrase(int status);

    bool operator==(const HTTPResponse&) const = default;
};

}  // namespace vazadar
