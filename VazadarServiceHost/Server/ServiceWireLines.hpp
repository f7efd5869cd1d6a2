#pragma once
// The lines the services socket's helper side writes on its own: the welcome, error lines
// and the stand-in for a reply over the wire budget; and the socket's size limits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct ServiceWireLines {
    ServiceWireLines() = delete;

    // An unfinished inbound line longer than this closes the connection.
    static constexpr size_t maxInboundLineBytes = 1048576;
    // One outbound line with its line feed, and everything a connection has queued.
    static constexpr size_t wireBudget = 262144;
    static constexpr size_t readChunkBytes = 65536;

    // Stands in for any line of the helper's own that cannot be encoded.
    static constexpr std::string_view internalLine = R"({"type":"error","code":"internal","message":"unencodable reply"})";

    // {"type":"welcome","protocol":...,"productVersion":...}
    static std::string welcome(int64_t protocolVersion, const std::string& productVersion);
    // {"type":"error","code":...,"message":...}
    static std::string error(std::string_view code, std::string_view message);
    // The JSON-RPC error that replaces an over-long reply, carrying the reply's "id"; nothing
    // when the reply is not a JSON object with a text or number "id".
    static std::optional<std::string> wireBudgetReplacement(std::string_view reply);
};

}  // namespace vazadar
