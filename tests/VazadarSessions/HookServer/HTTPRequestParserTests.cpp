#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HTTPResponse.hpp"

using namespace vazadar;

namespace {

HTTPParseResult parseAll(std::string_view bytes) {
    HTTPParseProgress progress;
    return HTTPRequestParser::parse(bytes, progress);
}

// Feeds the buffer in pieces of `step` bytes, as a connection would.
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

struct FailureCase {
    std::string name;
    std::string bytes;
    int status;
    std::string reason;
};

}  // namespace

TEST(HTTPRequestParser, SimplePostWithBody) {
    auto r = parseAll("POST /h/tok/Stop?x=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\n\r\nbodyEXTRA");
    ASSERT_TRUE(r.isRequest());
    EXPECT_EQ(r.request.method, "POST");
    EXPECT_EQ(r.request.path, "/h/tok/Stop");
    EXPECT_EQ(r.request.query, std::optional<std::string>("x=1"));
    EXPECT_EQ(r.request.body, "body");
    EXPECT_TRUE(r.request.keepAlive);
    EXPECT_EQ(r.consumed, r.consumed);
    EXPECT_EQ(std::string("POST /h/tok/Stop?x=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\n\r\nbody").size(), r.consumed);
}

TEST(HTTPRequestParser, FailuresInOrder) {
    const std::vector<FailureCase> cases = {
        {"leading blank line", "\r\n\r\n", 400, "bad request line"},
        {"two spaces", "GET  / HTTP/1.1\r\n\r\n", 400, "bad request line"},
        {"trailing space", "GET / HTTP/1.1 \r\n\r\n", 400, "bad request line"},
        {"no slash", "GET x HTTP/1.1\r\n\r\n", 400, "bad request line"},
        {"absolute target", "GET http://a/b HTTP/1.1\r\n\r\n", 400, "bad request line"},
        {"http/1.2", "GET / HTTP/1.2\r\n\r\n", 505, "unsupported version"},
        {"http/2.0", "GET / HTTP/2.0\r\n\r\n", 505, "unsupported version"},
        {"lower-case version", "GET / http/1.1\r\n\r\n", 505, "unsupported version"},
        {"no colon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", 400, "bad header line"},
        {"folded line", "GET / HTTP/1.1\r\nA: b\r\n  folded\r\n\r\n", 400, "bad header line"},
        {"blank name", "GET / HTTP/1.1\r\n \t: b\r\n\r\n", 400, "empty header name"},
        {"conflicting length", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 05\r\n\r\n", 400,
         "conflicting content-length"},
        {"conflicting length with chunked",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\nContent-Length: 05\r\n\r\n", 400,
         "conflicting content-length"},
        {"gzip, chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501,
         "unsupported transfer-encoding"},
        {"two chunked headers", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         501, "unsupported transfer-encoding"},
        {"identity", "POST / HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n", 501, "unsupported transfer-encoding"},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, "bad content-length"},
        {"word length", "POST / HTTP/1.1\r\nContent-Length: five\r\n\r\n", 400, "bad content-length"},
        {"empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400, "bad content-length"},
        {"list length", "POST / HTTP/1.1\r\nContent-Length: 1,1\r\n\r\n", 400, "bad content-length"},
        {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400, "bad content-length"},
        {"too large", "POST / HTTP/1.1\r\nContent-Length: 2097153\r\n\r\n", 413, "body too large"},
        // The request line fails before a bad header is looked at.
        {"order", "GET x HTTP/1.1\r\nbad\r\n\r\n", 400, "bad request line"},
    };
    for (const auto& c : cases) {
        auto r = parseAll(c.bytes);
        ASSERT_TRUE(r.isFailure()) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.reason, c.reason) << c.name;
    }
}

TEST(HTTPRequestParser, HeadFieldsAndMerging) {
    auto r = parseAll(
        "get /p??a=b? HTTP/1.0\r\nX-A: 1\r\nx-a: 2\r\nEmpty:\r\nSpaced:  a : b \t\r\nContent-Length: +0\r\n"
        "Accent: \xC3\xA9\r\nNbsp: \xA0v\xA0\r\n\r\n");
    ASSERT_TRUE(r.isRequest());
    EXPECT_EQ(r.request.method, "get");
    EXPECT_EQ(r.request.path, "/p");
    EXPECT_EQ(r.request.query, std::optional<std::string>("?a=b?"));
    EXPECT_EQ(r.request.headers.at("x-a"), "1, 2");
    EXPECT_EQ(r.request.headers.at("empty"), "");
    EXPECT_EQ(r.request.headers.at("spaced"), "a : b");
    // Two UTF-8 bytes arrive as two Latin-1 characters.
    EXPECT_EQ(r.request.headers.at("accent"), "\xC3\x83\xC2\xA9");
    EXPECT_EQ(r.request.headers.at("nbsp"), "v");
    EXPECT_FALSE(r.request.keepAlive);  // HTTP/1.0 without Connection

    auto trailingQuestion = parseAll("GET /x? HTTP/1.1\r\n\r\n");
    EXPECT_EQ(trailingQuestion.request.query, std::optional<std::string>(""));
    auto noQuestion = parseAll("GET /x HTTP/1.1\r\n\r\n");
    EXPECT_EQ(noQuestion.request.query, std::nullopt);
}

TEST(HTTPRequestParser, KeepAliveRules) {
    EXPECT_TRUE(parseAll("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n").request.keepAlive);
    EXPECT_FALSE(parseAll("GET / HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n").request.keepAlive);
    EXPECT_TRUE(parseAll("GET / HTTP/1.1\r\n\r\n").request.keepAlive);
    EXPECT_FALSE(parseAll("GET / HTTP/1.1\r\nConnection: CLOSE\r\n\r\n").request.keepAlive);
}

TEST(HTTPRequestParser, ContentLengthEdges) {
    auto same = parseAll("POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-length:5\r\n\r\nhello");
    ASSERT_TRUE(same.isRequest());
    EXPECT_EQ(same.request.body, "hello");
    auto plus = parseAll("POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello");
    ASSERT_TRUE(plus.isRequest());
    EXPECT_EQ(plus.request.body, "hello");

    // 2 MiB exactly is accepted; the head is stored before the body arrives.
    HTTPParseProgress progress;
    std::string head = "POST / HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n";
    auto r = HTTPRequestParser::parse(head, progress);
    EXPECT_TRUE(r.isNeedMore());
    ASSERT_TRUE(progress.head.has_value());
    EXPECT_EQ(progress.head->length, 2097152u);
    std::string full = head + std::string(2097152, 'x');
    r = HTTPRequestParser::parse(full, progress);
    ASSERT_TRUE(r.isRequest());
    EXPECT_EQ(r.request.body.size(), 2097152u);
    EXPECT_EQ(r.consumed, full.size());

    auto empty = parseAll("POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(empty.isRequest());
    EXPECT_TRUE(empty.request.body.empty());
}

TEST(HTTPRequestParser, HeadLimitOffsets) {
    auto headWithBlankAt = [](size_t offset) {
        std::string prefix = "GET / HTTP/1.1\r\nX: ";
        std::string s = prefix + std::string(offset - prefix.size(), 'a');
        return s + "\r\n\r\n";
    };
    auto found = parseAll(headWithBlankAt(16388));
    EXPECT_TRUE(found.isRequest());
    auto tooFar = parseAll(headWithBlankAt(16389));
    ASSERT_TRUE(tooFar.isFailure());
    EXPECT_EQ(tooFar.status, 431);
    EXPECT_EQ(tooFar.reason, "headers too large");

    std::string noBlank = "GET / HTTP/1.1\r\nX: " + std::string(16384 - 19, 'a');
    ASSERT_EQ(noBlank.size(), 16384u);
    EXPECT_TRUE(parseAll(noBlank).isNeedMore());
    auto more = parseAll(noBlank + "a");
    EXPECT_TRUE(more.isFailure());
    EXPECT_EQ(more.status, 431);
}

TEST(HTTPRequestParser, SplitReadsGiveTheSameRequest) {
    std::string req = "POST /a HTTP/1.1\r\nTransfer-Encoding: Chunked\r\nContent-Length: nope\r\n\r\n"
                      "1a;ext=1\r\nabcdefghijklmnopqrstuvwxyz\r\n 3 \r\nXYZ\r\n0\r\nTrailer: t\r\n\r\n";
    auto whole = parseAll(req + "NEXT");
    ASSERT_TRUE(whole.isRequest());
    EXPECT_EQ(whole.request.body, "abcdefghijklmnopqrstuvwxyzXYZ");
    EXPECT_EQ(whole.consumed, req.size());
    for (size_t step : {1u, 2u, 3u, 7u}) {
        auto r = parseInPieces(req, step);
        ASSERT_TRUE(r.isRequest()) << step;
        EXPECT_EQ(r.request, whole.request) << step;
        EXPECT_EQ(r.consumed, req.size()) << step;
    }
}

TEST(HTTPRequestParser, PipelinedRequests) {
    std::string a = "POST /one HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
    std::string b = "GET /two HTTP/1.1\r\n\r\n";
    std::string buffer = a + b;
    HTTPParseProgress progress;
    auto r1 = HTTPRequestParser::parse(buffer, progress);
    ASSERT_TRUE(r1.isRequest());
    EXPECT_EQ(r1.consumed, a.size());
    buffer.erase(0, r1.consumed);
    progress = {};
    auto r2 = HTTPRequestParser::parse(buffer, progress);
    ASSERT_TRUE(r2.isRequest());
    EXPECT_EQ(r2.request.path, "/two");
}

TEST(HTTPRequestParser, ChunkSizeLines) {
    for (std::string_view ok : {"1a", "1A", " 1a\t", "\t1A ", "1a;name=value"}) EXPECT_EQ(HTTPRequestParser::chunkSize(ok), 26u) << ok;
    for (std::string_view bad : {"", "0x1a", "123456789", "1 a", ";x", "g"}) EXPECT_FALSE(HTTPRequestParser::chunkSize(bad)) << bad;
    EXPECT_EQ(HTTPRequestParser::chunkSize("ffffffff"), 0xffffffffu);
}

TEST(HTTPRequestParser, ChunkedFailures) {
    const std::string head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::vector<FailureCase> cases = {
        {"bad size", head + "zz\r\n", 400, "bad chunk size"},
        {"nine digits", head + "000000001\r\n", 400, "bad chunk size"},
        {"no line end", head + std::string(1025, '1'), 400, "bad chunk size line"},
        {"bad terminator", head + "3\r\nabcXY", 400, "bad chunk terminator"},
        {"trailers too large", head + "0\r\n" + std::string(16385, 't'), 431, "trailers too large"},
        {"chunks above 2 MiB", head + "200000\r\n" + std::string(0x200000, 'a') + "\r\n1\r\n", 413, "body too large"},
    };
    for (const auto& c : cases) {
        auto r = parseAll(c.bytes);
        ASSERT_TRUE(r.isFailure()) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.reason, c.reason) << c.name;
    }
    EXPECT_TRUE(parseAll(head + std::string(1024, '1')).isNeedMore());

    // One chunk of exactly 2 MiB is accepted.
    auto exact = parseAll(head + "200000\r\n" + std::string(0x200000, 'a') + "\r\n0\r\n\r\n");
    ASSERT_TRUE(exact.isRequest());
    EXPECT_EQ(exact.request.body.size(), 0x200000u);

    // Tiny chunks: framing pushes the wire span past 2 MiB + 64 KiB with a small body.
    std::string tiny = head;
    while (tiny.size() < head.size() + 2162688 + 10) tiny += "1;" + std::string(900, 'e') + "\r\na\r\n";
    auto framing = parseAll(tiny);
    ASSERT_TRUE(framing.isFailure());
    EXPECT_EQ(framing.status, 413);
    EXPECT_EQ(framing.reason, "body too large");
}

TEST(HTTPResponse, Serialization) {
    HTTPResponse ok{200, "{}", std::nullopt};
    EXPECT_EQ(ok.serialized(true),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    HTTPResponse empty{204, "", std::nullopt};
    EXPECT_EQ(empty.serialized(false), "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    HTTPResponse busy{429, "{\"a\":\"\xC3\xA9\"}", 5};
    EXPECT_EQ(busy.serialized(false),
              "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\nContent-Length: 10\r\n"
              "Retry-After: 5\r\n\r\n{\"a\":\"\xC3\xA9\"}");
    EXPECT_EQ((HTTPResponse{418, "", std::nullopt}.serialized(false)), "HTTP/1.1 418 Error\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(HTTPResponse::reasonPhrase(431), "Request Header Fields Too Large");
    EXPECT_EQ(HTTPResponse::reasonPhrase(422), "Unprocessable Content");
}
