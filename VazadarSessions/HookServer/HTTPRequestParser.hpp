#pragma once
// The HTTP/1.x request parser shared by every local listener. Pure: no I/O, no clock.
// Header values, the method and the target are decoded one byte per character (ISO-8859-1)
// and stored as UTF-8.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct HTTPRequest {
    std::string method;
    std::string path;
    std::string version;
    std::map<std::string, std::string> headers;
    std::string body;  // bytes
    bool keepAlive = false;
    std::optional<std::string> query;

    bool operator==(const HTTPRequest&) const = default;
};

struct HTTPRequestHead {
    std::string method;
    std::string path;
    std::string version;
    std::map<std::string, std::string> headers;
    bool keepAlive = false;
    std::optional<std::string> query;
    size_t bodyStart = 0;
    bool chunked = false;
    size_t length = 0;

    bool operator==(const HTTPRequestHead&) const = default;
};

// What a connection carries between parse calls for the request it is receiving.
struct HTTPParseProgress {
    size_t headScanFrom = 0;
    std::optional<HTTPRequestHead> head;
    size_t chunkPos = 0;
    std::string chunkBody;
    std::optional<size_t> trailerStart;

    bool operator==(const HTTPParseProgress&) const = default;
};

struct HTTPParseResult {
    enum class Kind { request, failure, needMore };

    Kind kind = Kind::needMore;
    HTTPRequest request;     // kind == request
    size_t consumed = 0;     // kind == request
    int status = 0;          // kind == failure
    std::string reason;      // kind == failure

    static HTTPParseResult makeRequest(HTTPRequest request, size_t consumed) {
        HTTPParseResult r;
        r.kind = Kind::request;
        r.request = std::move(request);
        r.consumed = consumed;
        return r;
    }
    static HTTPParseResult failure(int status, std::string reason) {
        HTTPParseResult r;
        r.kind = Kind::failure;
        r.status = status;
        r.reason = std::move(reason);
        return r;
    }
    static HTTPParseResult needMore() { return HTTPParseResult{}; }

    bool isRequest() const { return kind == Kind::request; }
    bool isFailure() const { return kind == Kind::failure; }
    bool isNeedMore() const { return kind == Kind::needMore; }

    bool operator==(const HTTPParseResult&) const = default;
};

struct HTTPRequestParser {
    using Head = HTTPRequestHead;

    static constexpr size_t maxBlankLineStart = 16388;
    static constexpr size_t maxHeadWithoutBlankLine = 16384;
    static constexpr size_t maxBody = 2097152;
    static constexpr size_t maxChunkedWire = 2162688;
    static constexpr size_t maxChunkSizeLine = 1024;
    static constexpr size_t maxChunkSizeDigits = 8;
    static constexpr size_t maxTrailers = 16384;

    // Parses the connection's whole receive buffer (offset 0 = first unconsumed byte).
    static HTTPParseResult parse(std::string_view buffer, HTTPParseProgress& progress);

    struct HeadScan {
        enum class Kind { head, failure, needMore };
        Kind kind = Kind::needMore;
        Head head;
        int status = 0;
        std::string reason;
        size_t nextScanFrom = 0;
    };
    static HeadScan scanHead(std::string_view buffer, size_t from);

    struct ChunkedStep {
        enum class Kind { done, failure, needMore };
        Kind kind = Kind::needMore;
        std::string body;
        size_t consumed = 0;
        int status = 0;
        std::string reason;
    };
    static ChunkedStep decodeChunked(std::string_view buffer, size_t bodyStart, HTTPParseProgress& progress);

    // The size of one chunk-size line (the bytes before its CR LF), or nullopt when malformed.
    static std::optional<size_t> chunkSize(std::string_view line);
};

}  // namespace vazadar
