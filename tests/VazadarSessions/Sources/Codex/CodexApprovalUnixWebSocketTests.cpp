#include <gtest/gtest.h>

#include <string>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SHA1.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalUnixWebSocket.hpp"

namespace vazadar {
namespace {

using Codec = CodexApprovalUnixWebSocket;
using Event = Codec::Event;
using Failure = Codec::Failure;
const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
// RFC 6455's example accept value for that key.
const std::string accept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

std::string response(const std::string& extra = "", const std::string& acceptValue = accept) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n"
           "Sec-WebSocket-Accept: " + acceptValue + "\r\n" + extra + "\r\n";
}

std::string serverFrame(unsigned char first, const std::string& payload, int lengthForm = 0) {
    std::string out(1, static_cast<char>(first));
    const size_t n = payload.size();
    if (lengthForm == 0 && n <= 125) {
        out.push_back(static_cast<char>(n));
    } else if (lengthForm == 126 || (lengthForm == 0 && n <= 65535)) {
        out.push_back(126);
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xFF));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((uint64_t(n) >> shift) & 0xFF));
    }
    return out + payload;
}

Codec opened() {
    Codec codec(key);
    EXPECT_EQ(codec.receive(response()), std::vector<Event>{Event::opened()});
    return codec;
}

TEST(CodexApprovalUnixWebSocket, HandshakeRequestIsExact) {
    EXPECT_EQ(Codec(key).handshakeRequest(),
              "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                  "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    EXPECT_EQ(Codec::randomKey().size(), 24u);
    EXPECT_EQ(base64Decode(Codec::randomKey())->size(), 16u);
}

TEST(CodexApprovalUnixWebSocket, UpgradeResponseChecks) {
    struct Case {
        std::string name;
        std::string text;
        bool ok;
    } cases[] = {
        {"accepted", response(), true},
        {"protocol", response("Sec-WebSocket-Protocol: x\r\n"), false},
        {"extensions", response("Sec-WebSocket-Extensions: permessage-deflate\r\n"), false},
        {"accept case", response("", "S3pPLMBiTxaQ9kYGzzhZRbK+xOo="), false},
        {"double upgrade", response("upgrade: websocket\r\n"), false},
        {"no colon", response("Broken line\r\n"), false},
        {"status", "HTTP/1.1 200 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n", false},
        {"no connection", "HTTP/1.1  101\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        Codec codec(key);
        auto events = codec.receive(c.text);
        if (c.ok) EXPECT_TRUE(events.has_value()) << c.name;
        else EXPECT_EQ(events, std::unexpected(Failure::handshake)) << c.name;
    }
}

TEST(CodexApprovalUnixWebSocket, UpgradeResponseSizeLimit) {
    Codec waiting(key);
    EXPECT_EQ(waiting.receive(std::string(16384, 'a')), std::vector<Event>{});
    EXPECT_EQ(waiting.receive("a"), std::unexpected(Failure::oversized));
}

TEST(CodexApprovalUnixWebSocket, ResponseAndFrameInOneChunk) {
    Codec codec(key);
    EXPECT_EQ(codec.receive(response() + serverFrame(0x81, "{}")), (std::vector<Event>{Event::opened(), Event::message("{}")}));
}

TEST(CodexApprovalUnixWebSocket, FrameTable) {
    struct Case {
        std::string name;
        std::string bytes;
        std::expected<std::vector<Event>, Failure> result;
    } cases[] = {
        {"16-bit length 100", serverFrame(0x81, std::string(100, 'a'), 126), std::unexpected(Failure::frame)},
        {"16-bit length 126", serverFrame(0x81, std::string(126, 'a'), 126), std::vector<Event>{Event::message(std::string(126, 'a'))}},
        {"64-bit 65535", serverFrame(0x81, std::string(65535, 'a'), 127), std::unexpected(Failure::frame)},
        {"64-bit 65536", serverFrame(0x81, std::string(65536, 'a'), 127), std::vector<Event>{Event::message(std::string(65536, 'a'))}},
        {"ping 125", serverFrame(0x89, std::string(125, 'p')), std::vector<Event>{Event::ping(std::string(125, 'p'))}},
        {"ping 126", serverFrame(0x89, std::string(126, 'p')), std::unexpected(Failure::frame)},
        {"ping without fin", serverFrame(0x09, "p"), std::unexpected(Failure::frame)},
        {"binary", serverFrame(0x82, "b"), std::unexpected(Failure::frame)},
        {"reserved bit", serverFrame(0xC1, "x"), std::unexpected(Failure::frame)},
        {"masked", std::string("\x81\x81\x00\x00\x00\x00x", 7), std::unexpected(Failure::frame)},
        {"pong ignored", serverFrame(0x8A, "x"), std::vector<Event>{}},
        {"invalid text", serverFrame(0x81, "\xff"), std::unexpected(Failure::invalidText)},
        {"unfinished invalid text waits", serverFrame(0x01, "\xff"), std::vector<Event>{}},
        {"continuation alone", serverFrame(0x80, "x"), std::unexpected(Failure::frame)},
        {"close with 1 byte", serverFrame(0x88, "x"), std::unexpected(Failure::frame)},
        {"close drops the rest", serverFrame(0x88, "\x03\xe8") + serverFrame(0x81, "late"), std::vector<Event>{Event::closed()}},
    };
    for (const auto& c : cases) {
        Codec codec = opened();
        EXPECT_EQ(codec.receive(c.bytes), c.result) << c.name;
    }
}

TEST(CodexApprovalUnixWebSocket, OversizedLengthAndTopBit) {
    Codec codec = opened();
    std::string header("\x81\x7f\x00\x00\x00\x00\x00\x40\x00\x01", 10);  // 4,194,305
    EXPECT_EQ(codec.receive(header), std::unexpected(Failure::oversized));
    Codec top = opened();
    EXPECT_EQ(top.receive(std::string("\x81\x7f\x80\x00\x00\x00\x00\x01\x00\x00", 10)), std::unexpected(Failure::frame));
    Codec chunk = opened();
    EXPECT_EQ(chunk.receive(std::string(Codec::maxBufferedBytes + 1, 'a')), std::unexpected(Failure::oversized));
}

TEST(CodexApprovalUnixWebSocket, FragmentsWithAPingBetween) {
    Codec codec = opened();
    EXPECT_EQ(codec.receive(serverFrame(0x01, "ab") + serverFrame(0x00, "cd")), std::vector<Event>{});
    EXPECT_EQ(codec.receive(serverFrame(0x89, "p") + serverFrame(0x80, "ef")),
              (std::vector<Event>{Event::ping("p"), Event::message("abcdef")}));
    EXPECT_EQ(codec.receive(serverFrame(0x01, "a") + serverFrame(0x81, "b")), std::unexpected(Failure::frame));
}

TEST(CodexApprovalUnixWebSocket, SplitFramesWaitAndClosedIgnoresInput) {
    Codec codec = opened();
    const std::string frame = serverFrame(0x81, std::string(300, 'z'));
    EXPECT_EQ(codec.receive(frame.substr(0, 3)), std::vector<Event>{});
    EXPECT_EQ(codec.receive(frame.substr(3, 100)), std::vector<Event>{});
    EXPECT_EQ(codec.receive(frame.substr(103)), std::vector<Event>{Event::message(std::string(300, 'z'))});
    EXPECT_EQ(codec.receive(serverFrame(0x88, "")), std::vector<Event>{Event::closed()});
    EXPECT_EQ(codec.receive(serverFrame(0x81, "x")), std::vector<Event>{});
}

TEST(CodexApprovalUnixWebSocket, EncodesMaskedFinalFrames) {
    const Codec::Mask mask{1, 2, 3, 4};
    struct Case {
        size_t size;
        std::string header;
    } cases[] = {
        {125, std::string("\x81\xfd", 2)},
        {126, std::string("\x81\xfe\x00\x7e", 4)},
        {65536, std::string("\x81\xff\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
    };
    for (const auto& c : cases) {
        auto frame = Codec::frame(std::string(c.size, 'a'), Codec::textOpcode, mask);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->substr(0, c.header.size()), c.header);
        EXPECT_EQ(frame->substr(c.header.size(), 4), std::string("\x01\x02\x03\x04", 4));
        EXPECT_EQ(static_cast<unsigned char>((*frame)[c.header.size() + 4 + 1]), 'a' ^ 2);
    }
    EXPECT_EQ(static_cast<unsigned char>((*Codec::frame("p", Codec::pongOpcode, mask))[0]), 0x8A);
    EXPECT_EQ(Codec::frame(std::string(Codec::maxPayloadBytes + 1, 'a'), 1, mask), std::unexpected(Failure::oversized));
}

}  // namespace
}  // namespace vazadar
