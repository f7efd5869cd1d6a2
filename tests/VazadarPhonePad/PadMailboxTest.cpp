#include "VazadarPhonePad/Wire/PadMailbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/VazadarPhonePad/PadRecordPrinting.hpp"

namespace vazadar {
namespace {

// A frame for `position`, told apart from others by `tag`.
PadRecord frame(int position, std::string tag = "") {
    return PadRecord(PadType::frame, std::string(1, static_cast<char>(position)) + tag);
}

PadRecord control(PadType type, int n = 0) { return PadRecord::fromObject(type, {{"n", n}}).value(); }

PadRecord layout(double epoch) { return PadRecord::fromObject(PadType::layout, {{"epoch", epoch}, {"rows", 3}}).value(); }

class PadMailboxTest : public ::testing::Test {
protected:
    PadMailboxTest() {
        mailbox.onFrameDropped = [this](PadRecord dropped) { this->dropped.push_back(std::move(dropped)); };
    }

    // Everything next() gives until the mailbox is empty.
    std::vector<PadRecord> drain() {
        std::vector<PadRecord> out;
        while (auto record = mailbox.next()) out.push_back(std::move(*record));
        return out;
    }

    PadMailbox mailbox;
    std::vector<PadRecord> dropped;
};

TEST_F(PadMailboxTest, HoldsAtMostThirtyTwoControls) {
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(mailbox.enqueueControl(control(PadType::heartbeat, i))) << i;
    auto full = mailbox.enqueueControl(control(PadType::heartbeat, 32));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), PadFailure::capacity);
    EXPECT_EQ(mailbox.controlCount(), 32u);
    EXPECT_EQ(mailbox.next(), control(PadType::heartbeat, 0));
    EXPECT_TRUE(mailbox.enqueueControl(control(PadType::heartbeat, 32)));
    auto all = drain();
    ASSERT_EQ(all.size(), 32u);
    EXPECT_EQ(all.back(), control(PadType::heartbeat, 32));
}

TEST_F(PadMailboxTest, ANewerFrameForAPositionReplacesTheOlder) {
    ASSERT_TRUE(mailbox.enqueueFrame(frame(3, "old"), 3));
    ASSERT_TRUE(mailbox.enqueueFrame(frame(3, "new"), 3));
    EXPECT_EQ(dropped, std::vector<PadRecord>{frame(3, "old")});
    EXPECT_EQ(mailbox.frameCount(), 1u);
    EXPECT_EQ(drain(), std::vector<PadRecord>{frame(3, "new")});
    for (int outside : {-1, 9, 255}) EXPECT_EQ(mailbox.enqueueFrame(frame(0), outside).error(), PadFailure::protocolViolation);
    EXPECT_EQ(mailbox.frameCount(), 0u);
}

TEST_F(PadMailboxTest, ServesFramesRoundRobinAfterControls) {
    ASSERT_TRUE(mailbox.enqueueFrame(frame(5, "first"), 5));
    EXPECT_EQ(mailbox.next(), frame(5, "first"));
    EXPECT_EQ(mailbox.nextKey(), 6);

    for (int position : {2, 5, 7}) ASSERT_TRUE(mailbox.enqueueFrame(frame(position), position));
    EXPECT_EQ(mailbox.next(), frame(7));
    ASSERT_TRUE(mailbox.enqueueControl(control(PadType::hostState)));
    EXPECT_EQ(mailbox.next(), control(PadType::hostState));
    // A position just served waits for the others.
    ASSERT_TRUE(mailbox.enqueueFrame(frame(7, "again"), 7));
    EXPECT_EQ(mailbox.next(), frame(2));
    EXPECT_EQ(mailbox.next(), frame(5));
    EXPECT_EQ(mailbox.next(), frame(7, "again"));
    EXPECT_EQ(mailbox.next(), std::nullopt);
    EXPECT_EQ(mailbox.nextKey(), 8);
    EXPECT_TRUE(dropped.empty());

    // The hub at position 8 wraps the search around to 0.
    for (int position : {0, 8}) ASSERT_TRUE(mailbox.enqueueFrame(frame(position), position));
    EXPECT_EQ(drain(), (std::vector<PadRecord>{frame(8), frame(0)}));
}

TEST_F(PadMailboxTest, StateRecordsGoBetweenControlsAndFramesAndOnlyTheNewestList) {
    ASSERT_TRUE(mailbox.enqueueFrame(frame(1), 1));
    mailbox.setStateRecords({control(PadType::state, 1), control(PadType::state, 2), control(PadType::state, 3)});
    ASSERT_TRUE(mailbox.enqueueControl(control(PadType::settings)));
    mailbox.setStateRecords({control(PadType::state, 4), control(PadType::state, 5)});
    EXPECT_EQ(mailbox.stateRecords().size(), 2u);
    EXPECT_EQ(drain(), (std::vector<PadRecord>{control(PadType::settings), control(PadType::state, 4),
                                               control(PadType::state, 5), frame(1)}));
}

TEST_F(PadMailboxTest, ANewLayoutEpochDropsPendingFrames) {
    ASSERT_TRUE(mailbox.enqueueLayout(layout(7)));
    EXPECT_EQ(mailbox.layoutEpoch(), 7u);
    for (int position : {0, 4, 8}) ASSERT_TRUE(mailbox.enqueueFrame(frame(position), position));

    ASSERT_TRUE(mailbox.enqueueLayout(layout(7)));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(mailbox.frameCount(), 3u);

    ASSERT_TRUE(mailbox.enqueueLayout(layout(8)));
    EXPECT_EQ(mailbox.layoutEpoch(), 8u);
    EXPECT_EQ(mailbox.frameCount(), 0u);
    ASSERT_EQ(dropped.size(), 3u);
    for (int position : {0, 4, 8}) EXPECT_NE(std::find(dropped.begin(), dropped.end(), frame(position)), dropped.end());
    EXPECT_EQ(drain(), (std::vector<PadRecord>{layout(7), layout(7), layout(8)}));
}

TEST_F(PadMailboxTest, RefusesMalformedLayouts) {
    ASSERT_TRUE(mailbox.enqueueFrame(frame(2), 2));
    const PadRecord malformed[] = {
        control(PadType::settings),
        PadRecord::fromObject(PadType::hostState, {{"epoch", 1}}).value(),
        PadRecord::fromObject(PadType::layout, {{"rows", 3}}).value(),
        PadRecord::fromObject(PadType::layout, {{"epoch", true}}).value(),
        PadRecord::fromObject(PadType::layout, {{"epoch", "1"}}).value(),
        PadRecord::fromObject(PadType::layout, {{"epoch", 1.5}}).value(),
        PadRecord::fromObject(PadType::layout, {{"epoch", -1}}).value(),
        PadRecord::fromObject(PadType::layout, {{"epoch", 4294967296.0}}).value(),
        PadRecord(PadType::layout, "[1]"),
        PadRecord(PadType::layout, "not json"),
    };
    for (const auto& record : malformed) {
        auto result = mailbox.enqueueLayout(record);
        ASSERT_FALSE(result) << record.payload();
        EXPECT_EQ(result.error(), PadFailure::protocolViolation) << record.payload();
    }
    EXPECT_TRUE(mailbox.enqueueLayout(layout(4294967295.0)));
    EXPECT_EQ(mailbox.layoutEpoch(), 4294967295u);
    EXPECT_EQ(dropped, std::vector<PadRecord>{frame(2)});
}

TEST_F(PadMailboxTest, ALayoutThatDoesNotFitStillDropsFramesAndSetsItsEpoch) {
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(mailbox.enqueueControl(control(PadType::heartbeat, i)));
    ASSERT_TRUE(mailbox.enqueueFrame(frame(6), 6));
    auto result = mailbox.enqueueLayout(layout(2));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), PadFailure::capacity);
    EXPECT_EQ(mailbox.layoutEpoch(), 2u);
    EXPECT_EQ(dropped, std::vector<PadRecord>{frame(6)});
    EXPECT_EQ(mailbox.controlCount(), 32u);
}

TEST_F(PadMailboxTest, PurgingTheDisplayKeepsOtherControls) {
    ASSERT_TRUE(mailbox.enqueueLayout(layout(1)));
    ASSERT_TRUE(mailbox.enqueueControl(control(PadType::hostState)));
    ASSERT_TRUE(mailbox.enqueueLayout(layout(2)));
    ASSERT_TRUE(mailbox.enqueueControl(control(PadType::settings)));
    ASSERT_TRUE(mailbox.enqueueFrame(frame(3), 3));
    ASSERT_TRUE(mailbox.enqueueFrame(frame(5), 5));
    EXPECT_EQ(mailbox.next(), layout(1));
    EXPECT_EQ(mailbox.next(), control(PadType::hostState));
    ASSERT_TRUE(mailbox.enqueueControl(control(PadType::hostState, 1)));
    mailbox.setStateRecords({control(PadType::state)});
    const int nextKey = mailbox.nextKey();

    mailbox.purgeDisplay();
    EXPECT_EQ(dropped.size(), 2u);
    EXPECT_TRUE(mailbox.stateRecords().empty());
    EXPECT_EQ(mailbox.layoutEpoch(), 2u);
    EXPECT_EQ(mailbox.nextKey(), nextKey);
    EXPECT_EQ(drain(), (std::vector<PadRecord>{control(PadType::settings), control(PadType::hostState, 1)}));
}

TEST_F(PadMailboxTest, DropsWithoutACallbackAndEmptiesCleanly) {
    PadMailbox quiet;
    ASSERT_TRUE(quiet.enqueueFrame(frame(1), 1));
    ASSERT_TRUE(quiet.enqueueFrame(frame(1, "b"), 1));
    quiet.dropFrames();
    EXPECT_EQ(quiet.frameCount(), 0u);
    EXPECT_EQ(quiet.next(), std::nullopt);
}

}  // namespace
}  // namespace vazadar
