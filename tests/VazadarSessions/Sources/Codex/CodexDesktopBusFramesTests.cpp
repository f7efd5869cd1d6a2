// Cutting the desktop bus's byte stream into frames.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Codex/CodexDesktopBusFrames.hpp"

namespace vazadar {
namespace {

using Frames = CodexDesktopBusFrames;

std::string lengthPrefix(uint64_t n) {
    return {char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
}

// Every result of next() until it needs more, as text: "frame:<payload>", "unreadable", "fatal".
std::vector<std::string> drain(Frames& frames) {
    std::vector<std::string> out;
    while (true) {
        auto next = frames.next();
        if (std::holds_alternative<Frames::NeedMore>(next)) return out;
        if (std::holds_alternative<Frames::Fatal>(next)) {
            out.push_back("fatal");
            return out;
        }
        if (auto* f = std::get_if<Frames::Frame>(&next)) out.push_back("frame:" + std::string(f->payload));
        else out.push_back("unreadable");
    }
}

TEST(CodexDesktopBusFrames, LengthsDecideBetweenHoldingSkippingAndFailing) {
    struct Case {
        const char* name;
        uint64_t length;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"zero", 0, "fatal"},
        {"2^28 + 1", Frames::maxFrame + 1, "fatal"},
        {"2^28 is skipped", Frames::maxFrame, "skip"},
        {"32 MiB + 1 is skipped", Frames::maxHeldFrame + 1, "skip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames;
        frames.append(lengthPrefix(c.length));
        auto out = drain(frames);
        if (std::string(c.result) == "fatal") EXPECT_EQ(out, std::vector<std::string>{"fatal"});
        else EXPECT_TRUE(out.empty());
    }
}

TEST(CodexDesktopBusFrames, AFrameOfExactly32MiBIsHeldWhole) {
    Frames frames;
    std::string payload(Frames::maxHeldFrame, 'x');
    frames.append(lengthPrefix(payload.size()));
    frames.append(payload.substr(0, 100));
    EXPECT_TRUE(drain(frames).empty());
    frames.append(payload.substr(100));
    auto next = frames.next();
    ASSERT_TRUE(std::holds_alternative<Frames::Frame>(next));
    EXPECT_EQ(std::get<Frames::Frame>(next).payload.size(), payload.size());
}

TEST(CodexDesktopBusFrames, SplitPrefixesSkippedFramesAndSeveralFramesAtOnce) {
    Frames frames;
    std::string stream = lengthPrefix(1) + "a" + lengthPrefix(2) + "bc";
    for (char b : stream.substr(0, 6)) {
        frames.append(std::string_view(&b, 1));
        auto out = drain(frames);
        if (!out.empty()) {
            EXPECT_EQ(out, std::vector<std::string>{"frame:a"});
        }
    }
    frames.append(stream.substr(6));
    EXPECT_EQ(drain(frames), std::vector<std::string>{"frame:bc"});

    // A skipped frame in pieces, then a normal frame in the same chunk as its end.
    uint64_t big = Frames::maxHeldFrame + 10;
    std::string route = R"({"type":"broadcast"})";
    frames.append(lengthPrefix(big) + route);
    EXPECT_TRUE(drain(frames).empty());
    frames.append(std::string(big - route.size(), ' ') + lengthPrefix(1) + "z");
    EXPECT_EQ(drain(frames), (std::vector<std::string>{"unreadable", "frame:z"}));
}

}  // namespace
}  // namespace vazadar
