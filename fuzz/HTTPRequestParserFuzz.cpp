// Feeds arbitrary bytes to the HTTP request parser, whole and in pieces, and checks that
// both give the same result and that every consumed count stays within the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

using namespace vazadar;

namespace {

HTTPParseResult parseInPieces(std::string_view bytes, size_t step) {
    HTTPParseProgress progress;
    std::string buffer;
    HTTPParseResult result;
    for (size_t at = 0; at < bytes.size(); at += step) {
        buffer.append(bytes.substr(at, step));
        result = HTTPRequestParser::parse(buffer, progress);
        if (!result.isNeedMore()) return result;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t step = 1 + data[0] % 17;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // Serve the buffer as a connection would: request after request.
    std::string buffer(bytes);
    HTTPParseProgress progress;
    HTTPParseResult first;
    bool haveFirst = false;
    for (int i = 0; i < 64; ++i) {
        auto result = HTTPRequestParser::parse(buffer, progress);
        if (!haveFirst) {
            first = result;
            haveFirst = true;
        }
        if (!result.isRequest()) break;
        if (result.consumed == 0 || result.consumed > buffer.size()) std::abort();
        (void)HTTPResponse{200, result.request.body.substr(0, 16), std::nullopt}.serialized(!result.request.keepAlive);
        buffer.erase(0, result.consumed);
        progress = {};
    }

    // Reads split at any size give the same first result (a failure may show up earlier
    // in pieces only through the same status and reason).
    auto pieces = parseInPieces(bytes, step);
    if (first.isRequest() != pieces.isRequest()) std::abort();
    if (first.isRequest() && (first.request != pieces.request || first.consumed != pieces.consumed)) std::abort();
    if (first.isFailure() && pieces.isFailure() && first.status != pieces.status) std::abort();
    return 0;
}
