#include <gtest/gtest.h>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Pane/PanePublishedState.hpp"
#include "VazadarSessions/Pane/PaneStateDocument.hpp"

namespace vazadar {
namespace {

PaneHostFlags ready() {
    PaneHostFlags flags;
    flags.hostState = "ready";
    return flags;
}

PaneFrame gridFrame() {
    PaneFrame frame;
    frame.epochKey = "map#keypad";
    for (int64_t key = 0; key < 9; ++key) frame.tiles[key] = PaneTileData{"jpeg-" + std::to_string(key), 384, 208};
    return frame;
}

JSONValue document(const PanePublishedState& state, uint64_t afterSeq) {
    auto decoded = JSONValue::decode(PaneStateDocument::build(state, afterSeq));
    EXPECT_TRUE(decoded);
    return decoded ? *decoded : JSONValue();
}

std::vector<std::string> tileKeys(const JSONValue& doc) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : *doc.member("tiles")->objectValue()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(PanePublishedState, ReadyWithoutFrameWaitsAndTheFirstFrameStartsAnEpoch) {
    PanePublishedState state;
    EXPECT_TRUE(state.due(0, "starting", SubscriberVisibility::legacy()));
    EXPECT_FALSE(state.due(1, "starting", SubscriberVisibility::legacy()));
    EXPECT_FALSE(state.setHost(ready()));
    EXPECT_EQ(state.seq(), 1u);
    EXPECT_FALSE(state.due(0, "starting", SubscriberVisibility::legacy()));
    EXPECT_FALSE(state.due(1, "starting", SubscriberVisibility::legacy()));

    EXPECT_TRUE(state.publish(gridFrame()));
    EXPECT_EQ(state.epoch(), 2u);
    EXPECT_EQ(state.seq(), 2u);
    EXPECT_EQ(state.fullSnapshotSeq(), 2u);
    EXPECT_EQ(state.focusCanvasUpdatedSeq(), 2u);
    for (const auto& [key, at] : state.tileUpdatedSeq()) EXPECT_EQ(at, 2u);
    EXPECT_TRUE(state.due(1, "ready", SubscriberVisibility::legacy()));
    EXPECT_FALSE(state.due(1, "ready", SubscriberVisibility::hidden()));

    EXPECT_FALSE(state.publish(gridFrame()));
    EXPECT_EQ(state.seq(), 2u);
    EXPECT_FALSE(state.setHost(ready()));
}

TEST(PanePublishedState, AnotherHostTextStepsAndDropsTheFrame) {
    PanePublishedState state;
    PaneHostFlags other;
    other.hostState = "paused";
    EXPECT_TRUE(state.setHost(other));
    EXPECT_EQ(state.seq(), 2u);
    EXPECT_TRUE(state.due(1, "starting", SubscriberVisibility::legacy()));
    EXPECT_FALSE(state.publish(gridFrame()));

    state.setHost(ready());
    state.publish(gridFrame());
    const uint64_t epoch = state.epoch();
    EXPECT_TRUE(state.setHost(other));
    EXPECT_TRUE(state.tiles().empty());
    EXPECT_FALSE(state.hasFrame());
    EXPECT_EQ(state.fullSnapshotSeq(), state.seq());
    EXPECT_EQ(state.epoch(), epoch);
    auto doc = document(state, 0);
    EXPECT_TRUE(doc.member("tiles")->objectValue()->empty());
    EXPECT_TRUE(doc.member("focusCanvas")->isNull());
}

TEST(PanePublishedState, DeltasCountPerTileAndRemovedKeys) {
    PanePublishedState state;
    state.setHost(ready());
    state.publish(gridFrame());  // seq 2

    auto one = gridFrame();
    one.tiles[3].jpeg = "changed";
    EXPECT_TRUE(state.publish(one));  // seq 3
    EXPECT_EQ(state.epoch(), 2u);
    EXPECT_EQ(state.tileUpdatedSeq().at(3), 3u);
    EXPECT_EQ(state.tileUpdatedSeq().at(2), 2u);
    EXPECT_EQ(tileKeys(document(state, 2)), std::vector<std::string>{"3"});

    auto without = one;
    without.tiles.erase(4);
    state.publish(without);  // seq 4
    EXPECT_EQ(state.removedAtSeq().at(4), 4u);
    auto delta = document(state, 3);
    EXPECT_TRUE(tileKeys(delta).empty());
    EXPECT_EQ(*delta.member("clearedTiles"), JSONValue(JSONValue::Array{4}));

    state.publish(one);  // seq 5: key 4 is back
    EXPECT_FALSE(state.removedAtSeq().contains(4));
    EXPECT_EQ(state.tileUpdatedSeq().at(4), 5u);
    auto back = document(state, 3);
    EXPECT_EQ(tileKeys(back), std::vector<std::string>{"4"});
    EXPECT_TRUE(back.member("clearedTiles")->arrayValue()->empty());

    auto upToDate = document(state, state.seq());
    EXPECT_TRUE(tileKeys(upToDate).empty());
    EXPECT_EQ(upToDate.member("seq")->intValue(), 5);
    EXPECT_TRUE(upToDate.member("layout")->objectValue());
    EXPECT_EQ(tileKeys(document(state, 0)).size(), 9u);
}

TEST(PanePublishedState, FamilyChangesStartEpochsAndForcedSnapshotsKeepThem) {
    struct Case {
        const char* name;
        std::function<void(PaneFrame&)> change;
        bool newEpoch;
    };
    const Case cases[] = {
        {"page", [](PaneFrame& f) { f.page = 1; }, true},
        {"mode", [](PaneFrame& f) { f.mode = "focus"; }, true},
        {"layout", [](PaneFrame& f) { f.layout.columns = 4; }, true},
        {"epoch key", [](PaneFrame& f) { f.epochKey = "other"; }, true},
        {"presented", [](PaneFrame& f) { f.presentedQuestion = PanePresentedQuestion{"s", "r"}; }, true},
        {"forced", [](PaneFrame& f) { f.forceFullSnapshot = true; }, false},
        {"takeover", [](PaneFrame& f) { f.takeoverActive = true; }, false},
        {"hit boxes", [](PaneFrame& f) { f.rects.push_back(PaneFocusRect{"allow-8", 8, "allow", "hold", "Allow", 0, 0, 1, 1}); }, false},
    };
    for (const auto& c : cases) {
        PanePublishedState state;
        state.setHost(ready());
        auto first = gridFrame();
        first.tiles.erase(5);
        state.publish(first);
        state.publish(gridFrame());  // seq 3: key 5 added, nothing removed
        auto second = gridFrame();
        second.tiles.erase(7);
        state.publish(second);  // seq 4: key 7 removed
        const uint64_t epoch = state.epoch();
        auto frame = second;
        c.change(frame);
        EXPECT_TRUE(state.publish(frame)) << c.name;
        EXPECT_EQ(state.seq(), 5u) << c.name;
        EXPECT_EQ(state.epoch(), epoch + (c.newEpoch ? 1 : 0)) << c.name;
        const bool full = c.newEpoch || frame.forceFullSnapshot;
        EXPECT_EQ(state.fullSnapshotSeq(), full ? 5u : 2u) << c.name;
        EXPECT_EQ(state.removedAtSeq().empty(), full) << c.name;
    }
    PanePublishedState fresh;
    fresh.setHost(ready());
    auto forced = gridFrame();
    forced.forceFullSnapshot = true;
    fresh.publish(forced);
    EXPECT_EQ(fresh.epoch(), 2u);
}

TEST(PanePublishedState, FocusDocumentsCarryTheCanvasOnlyWhenNewAndTheHitBoxesAlways) {
    PanePublishedState state;
    state.setHost(ready());
    PaneFrame frame;
    frame.mode = "focus";
    frame.focusCanvas = PaneTileData{"canvas", 1176, 648};
    frame.rects = {PaneFocusRect{"allow-8", 8, "allow", "hold", "Allow", 0.5, 0.8, 0.5, 0.2}};
    state.publish(frame);
    auto full = document(state, 0);
    EXPECT_EQ(full.member("focusCanvas")->member("b64")->stringValue(), base64Encode("canvas"));
    EXPECT_EQ(*full.member("focusCanvas")->member("mime"), JSONValue("image/jpeg"));
    EXPECT_EQ(full.member("focusHitboxes")->arrayValue()->size(), 1u);
    EXPECT_EQ(*full.member("rects"), *full.member("focusHitboxes"));

    auto tapped = frame;
    tapped.takeoverActive = true;
    state.publish(tapped);
    auto delta = document(state, state.seq() - 1);
    EXPECT_EQ(delta.member("focusCanvas"), nullptr);
    EXPECT_EQ(delta.member("rects")->arrayValue()->size(), 1u);

    const std::string text = PaneStateDocument::build(state, 0);
    EXPECT_EQ(text.rfind("{\"checkSetupStatus\":", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 7), ",\"v\":1}");
    EXPECT_NE(text.find("\"image/jpeg\""), std::string::npos);
}

TEST(PanePublishedState, DocumentKeysAreSortedAtEveryLevel) {
    PanePublishedState state;
    state.setHost(ready());
    auto frame = gridFrame();
    frame.tiles[12] = PaneTileData{"x", 1, 1};
    state.publish(frame);
    const std::string text = PaneStateDocument::build(state, 0);
    auto decoded = JSONValue::decode(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded->sortedJSONData(), text);
}

}  // namespace
}  // namespace vazadar
