#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "VazadarDevice/Writer/FrameWriter.hpp"
#include "tests/VazadarDevice/ManualDeviceClock.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"

namespace vazadar::test {

namespace {

// An in-process keypad answering the writer's reports through its acknowledgement ring.
struct FakePad {
    struct Sent {
        std::vector<uint8_t> report;
        uint64_t time = 0;
    };
    std::shared_ptr<ManualDeviceClock> clock = std::make_shared<ManualDeviceClock>();
    std::shared_ptr<FrameWriter> writer;
    std::mutex lock;
    std::vector<Sent> sent;
    std::vector<std::string> logs;
    int stalls = 0;
    bool hold = false;
    // Answer for a report: (status, detail), or nullopt to send no acknowledgement.
    std::function<std::optional<std::pair<uint8_t, uint8_t>>(const std::vector<uint8_t>&, bool last, bool hold)> answer;
    std::function<std::optional<TransportError>(const std::vector<uint8_t>&)> failWrite;
    // Acknowledgements wait here, as in a socket nobody has read, until the writer reads its input.
    bool queueAcks = false;
    std::vector<std::pair<AckStatus, uint8_t>> unread;
    std::function<void()> beforeRead;
    int reads = 0;

    explicit FakePad(FrameWriter::Config config = {}) {
        writer = std::make_shared<FrameWriter>(
            [this](const std::vector<uint8_t>& r) -> std::expected<void, TransportError> {
                if (failWrite)
                    if (auto e = failWrite(r)) return std::unexpected(*e);
                {
                    std::lock_guard g(lock);
                    sent.push_back({r, clock->now()});
                }
                if (r[4] & 0x80) hold = r[6] == 0x01;
                const bool last = r[4] & 0x40;
                auto a = answer ? answer(r, last, hold)
                                : std::optional<std::pair<uint8_t, uint8_t>>(
                                      last ? (hold ? std::pair<uint8_t, uint8_t>{1, 1} : std::pair<uint8_t, uint8_t>{0, 1})
                                           : std::pair<uint8_t, uint8_t>{0, 0});
                if (!a) return {};
                const uint8_t sequence = r[4] & 0x0F;
                if (queueAcks) {
                    std::lock_guard g(lock);
                    unread.emplace_back(AckStatus::decode(a->first, a->second), sequence);
                } else {
                    writer->acks().record(AckStatus::decode(a->first, a->second), sequence, clock->now());
                }
                return {};
            },
            std::make_shared<HIDOutputGate>(), nullptr, clock, config);
        writer->log = [this](const std::string& l) {
            std::lock_guard g(lock);
            logs.push_back(l);
        };
        writer->onWriterStalled = [this] { ++stalls; };
        writer->readPendingInput = [this] {
            ++reads;
            if (beforeRead) beforeRead();
            std::vector<std::pair<AckStatus, uint8_t>> ready;
            {
                std::lock_guard g(lock);
                ready.swap(unread);
            }
            for (const auto& [status, sequence] : ready) writer->acks().record(status, sequence, clock->now());
        };
        writer->begin();
    }
    bool logged(const std::string& text) {
        std::lock_guard g(lock);
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<Sent> firstReports() {
        std::lock_guard g(lock);
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.report[4] & 0x80) out.push_back(s);
        return out;
    }
};

KeyImage image(int64_t key, int64_t hash, uint8_t level = 80) { return {key, solidJPEG(level, level, level), hash}; }

std::vector<uint8_t> largeJPEG() {
    std::vector<uint8_t> px(118 * 118 * 4);
    std::mt19937 gen(7);
    for (auto& b : px) b = static_cast<uint8_t>(gen());
    return *encodeJPEG(px.data(), 118, 118, 118 * 4, 100);
}

}  // namespace

TEST(FrameWriter, FrameIsHeldThenCommittedAndPaced) {
    FakePad pad;
    ASSERT_EQ(pad.writer->submit({image(0, 10), image(4, 14), image(8, 18)}).result, SubmitResult::accepted);
    ASSERT_TRUE(pad.writer->runCycle());
    auto first = pad.firstReports();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].report[6], 0x01);
    EXPECT_EQ(first[1].report[6], 0x01);
    EXPECT_EQ(first[2].report[6], 0x00);
    auto hashes = pad.writer->presentedHashes();
    EXPECT_EQ(hashes[0], 10);
    EXPECT_EQ(hashes[4], 14);
    EXPECT_EQ(hashes[8], 18);
    EXPECT_EQ(hashes[1], std::nullopt);
    EXPECT_EQ(pad.writer->counters().committedFrames, 1u);

    pad.writer->submit({image(2, 12)});
    ASSERT_TRUE(pad.writer->runCycle());
    auto again = pad.firstReports();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_GE(again[3].time - again[2].time, nanosOf(pad.writer->config().minCommitInterval));
    EXPECT_EQ(pad.writer->stats(pad.clock->now()).committedFPS, 2.0);
}

TEST(FrameWriter, NewerImageSupersedesAndKeepsItsPlace) {
    FakePad pad;
    pad.writer->submit({image(2, 1, 10)});
    pad.writer->submit({image(5, 2, 20)});
    pad.writer->submit({image(2, 3, 30)});
    pad.writer->runCycle();
    auto first = pad.firstReports();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].report[10], 23 + 2 * 158 - 256);  // key 2's x, low byte
    EXPECT_EQ(pad.writer->counters().supersededImages, 1u);
    EXPECT_EQ(pad.writer->presentedHashes()[2], 3);
}

TEST(FrameWriter, ValidationCacheAndDisabledSubmit) {
    FakePad pad;
    auto img = image(1, 5);
    pad.writer->submit({img});
    pad.writer->submit({img});
    auto counters = pad.writer->counters();
    EXPECT_EQ(counters.imageValidations, 1u);
    EXPECT_EQ(counters.imageValidationCacheHits, 1u);
    pad.writer->noteDisplayOwnershipChange();
    pad.writer->submit({img});
    EXPECT_EQ(pad.writer->counters().imageValidations, 2u);

    FakePad disabled;
    disabled.writer->drain(disabled.clock->now() + 100'000'000);
    auto before = disabled.writer->counters();
    EXPECT_EQ(disabled.writer->submit({img}).result, SubmitResult::notReady);
    EXPECT_EQ(disabled.writer->counters(), before);
}

TEST(FrameWriter, BusyImagesAreRetriedDeferredAndFinallyStopTheWriter) {
    FakePad pad;
    pad.answer = [](const std::vector<uint8_t>&, bool last, bool) {
        return std::optional(last ? std::pair<uint8_t, uint8_t>{0xFB, 0} : std::pair<uint8_t, uint8_t>{0, 0});
    };
    pad.writer->submit({image(0, 1)});
    pad.writer->runCycle();
    EXPECT_TRUE(pad.logged("key 0 still busy after 11 tries; deferred to next cycle"));
    auto counters = pad.writer->counters();
    EXPECT_EQ(counters.rejectedImages, 11u);
    EXPECT_EQ(counters.retries, 10u);
    EXPECT_EQ(pad.stalls, 0);
    pad.writer->runCycle();
    EXPECT_TRUE(pad.logged("writer stopped: key 0: busy recovery limit reached; closing/reopening keypad required"));
    EXPECT_EQ(pad.writer->counters().rejectedImages, 22u);
    EXPECT_TRUE(pad.writer->busyStall());
    EXPECT_FALSE(pad.writer->isEnabled());
    EXPECT_EQ(pad.stalls, 1);
}

TEST(FrameWriter, MissingAcknowledgementStaysPendingUntilTheMissLimit) {
    FakePad pad;
    bool drop = true;
    pad.answer = [&](const std::vector<uint8_t>&, bool last, bool) -> std::optional<std::pair<uint8_t, uint8_t>> {
        if (drop) return std::nullopt;
        return last ? std::pair<uint8_t, uint8_t>{0, 1} : std::pair<uint8_t, uint8_t>{0, 0};
    };
    auto img = image(6, 66);
    pad.writer->submit({img});
    pad.writer->runCycle();
    EXPECT_TRUE(pad.logged("no complete ack for key 6 within 5 ms (JPEG " + std::to_string(img.jpeg.size()) + " B, 1 packets)"));
    EXPECT_EQ(pad.writer->counters().ackTimeouts, 1u);
    pad.writer->runCycle();
    EXPECT_TRUE(pad.writer->isEnabled());
    pad.writer->runCycle();
    EXPECT_TRUE(pad.logged("writer stopped: key 6: image ACK recovery limit reached"));
    EXPECT_FALSE(pad.writer->isEnabled());
    EXPECT_FALSE(pad.writer->busyStall());

    // A late acknowledgement completes the pending image and sending goes on.
    FakePad late;
    bool dropLate = true;
    late.answer = [&](const std::vector<uint8_t>&, bool last, bool) -> std::optional<std::pair<uint8_t, uint8_t>> {
        if (dropLate) return std::nullopt;
        return last ? std::pair<uint8_t, uint8_t>{0, 1} : std::pair<uint8_t, uint8_t>{0, 0};
    };
    late.writer->submit({image(6, 66)});
    late.writer->runCycle();
    late.writer->acks().record(AckStatus::committed(), 1, late.clock->now());
    dropLate = false;
    late.writer->submit({image(7, 77)});
    late.writer->runCycle();
    late.writer->runCycle();
    EXPECT_TRUE(late.writer->isEnabled());
    EXPECT_EQ(late.writer->presentedHashes()[7], 77);
}

// A writer that wakes late, or whose reader thread has not run, judges the keypad only by
// what really arrived; a keypad that never answers still misses at the 5 ms deadline.
TEST(FrameWriter, LateWakeUpsAndUnreadAcknowledgementsAreNoMiss) {
    struct Case {
        const char* name;
        bool answers;
        // The writer thread's pause, injected at its first read (how late it woke).
        std::chrono::milliseconds pause;
        // The acknowledgement reaches the socket only at this read (1: already waiting).
        int answeredAtRead;
        uint64_t timeouts, readByWriter, lateWakes;
    };
    const Case cases[] = {
        {"acknowledgement waiting, writer paused", true, std::chrono::milliseconds(40), 1, 0, 1, 0},
        {"acknowledgement waiting, writer on time", true, std::chrono::milliseconds(0), 1, 0, 1, 0},
        {"keypad answers in the window after a late wake", true, std::chrono::milliseconds(40), 2, 0, 1, 1},
        {"silent keypad, writer on time", false, std::chrono::milliseconds(0), 0, 1, 0, 0},
        {"silent keypad, writer paused", false, std::chrono::milliseconds(40), 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePad pad;
        pad.queueAcks = true;
        std::vector<std::pair<AckStatus, uint8_t>> held;
        pad.answer = [&](const std::vector<uint8_t>&, bool last, bool) -> std::optional<std::pair<uint8_t, uint8_t>> {
            if (!c.answers) return std::nullopt;
            return last ? std::pair<uint8_t, uint8_t>{0, 1} : std::pair<uint8_t, uint8_t>{0, 0};
        };
        pad.beforeRead = [&] {
            if (pad.reads == 1) {
                pad.clock->advance(c.pause);
                if (c.answeredAtRead > 1) held.swap(pad.unread);
            }
            if (pad.reads == c.answeredAtRead && !held.empty()) pad.unread.swap(held);
        };
        auto img = image(6, 66);
        pad.writer->submit({img});
        pad.writer->runCycle();
        auto counters = pad.writer->counters();
        EXPECT_EQ(counters.ackTimeouts, c.timeouts);
        EXPECT_EQ(counters.acksReadByWriter, c.readByWriter);
        EXPECT_EQ(counters.lateAckWakes, c.lateWakes);
        EXPECT_EQ(pad.logged("no complete ack for key 6 within 5 ms"), c.timeouts > 0);
        if (c.answers) {
            EXPECT_EQ(pad.writer->presentedHashes()[6], 66);
        }
    }
}

TEST(FrameWriter, AcknowledgementCountAheadIsRealigned) {
    FakePad pad;
    pad.writer->acks().record(AckStatus::packetReceived(), 1, pad.clock->now());
    pad.writer->submit({image(0, 1)});
    pad.writer->runCycle();
    EXPECT_TRUE(pad.logged("ack counter realigned: sent 0 packets, received 1 acks"));
    EXPECT_EQ(pad.writer->counters().realigns, 1u);
    EXPECT_TRUE(pad.writer->isEnabled());
}

TEST(FrameWriter, WriteFailures) {
    FrameWriter::Config config;
    config.maximumJPEGBytes = 61335;
    FakePad partial(config);
    auto big = largeJPEG();
    ASSERT_GT(big.size(), 4075u);
    int writes = 0;
    partial.failWrite = [&](const std::vector<uint8_t>&) -> std::optional<TransportError> {
        if (++writes == 2) return TransportError{TransportError::ioError, "boom"};
        return std::nullopt;
    };
    partial.writer->submit({{3, big, 1}});
    partial.writer->runCycle();
    EXPECT_TRUE(partial.logged("writer stopped: partial image write failed; closing/reopening keypad required"));
    EXPECT_EQ(partial.stalls, 1);

    FakePad failing;
    failing.failWrite = [](const std::vector<uint8_t>&) { return std::optional(TransportError{TransportError::ioError, "boom"}); };
    for (int i = 0; i < 10; ++i) {
        failing.writer->submit({image(i % 9, i)});
        failing.writer->runCycle();
    }
    EXPECT_TRUE(failing.logged("image write failed on key 0: boom"));
    EXPECT_TRUE(failing.logged("writer stopped: 10 image writes in a row failed (last: boom)"));
    EXPECT_EQ(failing.writer->counters().writeErrors, 10u);
    EXPECT_EQ(failing.stalls, 1);
}

TEST(FrameWriter, RefreshResendsEveryKeyTogether) {
    FrameWriter::Config config;
    config.refreshInterval = std::chrono::seconds(2);
    FakePad pad(config);
    pad.writer->submit({image(0, 1), image(1, 2)});
    pad.writer->runCycle();
    EXPECT_EQ(pad.firstReports().size(), 2u);
    EXPECT_FALSE(pad.writer->runCycle());
    pad.clock->advance(config.refreshInterval - std::chrono::milliseconds(1));
    EXPECT_FALSE(pad.writer->runCycle());
    pad.clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(pad.writer->runCycle());
    EXPECT_EQ(pad.firstReports().size(), 4u);
    EXPECT_EQ(pad.writer->counters().committedFrames, 2u);
}

TEST(FrameWriter, HandoverAndDrain) {
    FakePad pad;
    const auto deadline = [&] { return pad.clock->now() + 500'000'000; };
    EXPECT_EQ(pad.writer->writeHandover({}, deadline()), HandoverWriteResult::notStarted);
    EXPECT_EQ(pad.writer->writeHandover({{0, std::vector<uint8_t>(4076, 0), 1}}, deadline()), HandoverWriteResult::notStarted);
    EXPECT_TRUE(pad.firstReports().empty());
    EXPECT_EQ(pad.writer->writeHandover({image(0, -1), image(4, -2)}, deadline()), HandoverWriteResult::complete);
    pad.answer = [](const std::vector<uint8_t>&, bool last, bool) {
        return std::optional(last ? std::pair<uint8_t, uint8_t>{1, 1} : std::pair<uint8_t, uint8_t>{0, 0});
    };
    EXPECT_EQ(pad.writer->writeHandover({image(0, -1)}, deadline()), HandoverWriteResult::incomplete);
    EXPECT_TRUE(pad.writer->drain(deadline()));

    FrameWriter::Config shortDrain;
    shortDrain.drainAckWait = std::chrono::milliseconds(20);
    FakePad unanswered(shortDrain);
    unanswered.answer = [](const std::vector<uint8_t>&, bool, bool) { return std::optional<std::pair<uint8_t, uint8_t>>(); };
    unanswered.writer->submit({image(0, 1)});
    unanswered.writer->runCycle();
    // However far off the deadline, drain waits a bounded time for acknowledgements that never come.
    EXPECT_FALSE(unanswered.writer->drain(satAdd(unanswered.clock->now(), nanosFromSeconds(24 * 3600))));
}

// Drain does not wait out an acknowledgement the writer's cycle is waiting for: with an
// hour-long acknowledgement wait and deadline, only the interruption lets both return.
TEST(FrameWriter, DrainEndsAnAcknowledgementWaitInProgress) {
    FrameWriter::Config config;
    config.ackTimeout = std::chrono::hours(1);
    config.drainAckWait = std::chrono::milliseconds(20);
    FakePad pad(config);
    pad.answer = [](const std::vector<uint8_t>&, bool, bool) { return std::optional<std::pair<uint8_t, uint8_t>>(); };
    pad.writer->submit({image(0, 1)});
    std::thread cycle([&] { pad.writer->runCycle(); });
    ASSERT_TRUE(waitFor([&] { return !pad.firstReports().empty(); }));
    EXPECT_FALSE(pad.writer->drain(satAdd(pad.clock->now(), nanosFromSeconds(3600))));
    cycle.join();
    // Interrupted, not missed.
    EXPECT_EQ(pad.writer->counters().ackTimeouts, 0u);
    EXPECT_FALSE(pad.logged("no complete ack"));
}

TEST(AckTracker, AwaitAckRules) {
    FakePad pad;
    auto& acks = pad.writer->acks();
    FrameWriter::PendingAck pending{image(0, 1), acks.received(), 2, AckStatus::committed()};
    acks.record(AckStatus::packetReceived(), 1, 1);
    acks.record(AckStatus::busy(), 2, 2);
    EXPECT_EQ(pad.writer->awaitAck(pending, 0)->first, AckStatus::busy());

    pending.firstAck = acks.received();
    acks.record(AckStatus::packetReceived(), 1, 3);
    acks.record(AckStatus::held(), 2, 4);
    EXPECT_FALSE(pad.writer->awaitAck(pending, 0));

    pending.firstAck = acks.received();
    acks.record(AckStatus::packetReceived(), 1, 5);
    acks.record(AckStatus::committed(), 3, 6);  // wrong sequence
    EXPECT_FALSE(pad.writer->awaitAck(pending, 0));

    pending.firstAck = acks.received();
    acks.record(AckStatus::committed(), 1, 7);  // middle report not packetReceived
    acks.record(AckStatus::committed(), 2, 8);
    EXPECT_FALSE(pad.writer->awaitAck(pending, 0));

    pending.firstAck = acks.received();
    acks.record(AckStatus::packetReceived(), 1, 9);
    acks.record(AckStatus::committed(), 2, 10);
    EXPECT_TRUE(pad.writer->awaitAck(pending, 0));
    for (int i = 0; i < 128; ++i) acks.record(AckStatus::packetReceived(), 1, 11);
    EXPECT_FALSE(pad.writer->awaitAck(pending, 0));
}

}  // namespace vazadar::test
