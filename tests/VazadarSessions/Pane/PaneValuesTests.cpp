#include <gtest/gtest.h>

#include "VazadarSessions/Pane/PaneDemand.hpp"
#include "VazadarSessions/Pane/PaneFormFactorValue.hpp"
#include "VazadarSessions/Pane/PaneInputCommand.hpp"
#include "VazadarSessions/Pane/PaneInputResult.hpp"
#include "VazadarSessions/Pane/PaneLayoutMetadata.hpp"
#include "VazadarSessions/Pane/PaneQueryParameters.hpp"
#include "VazadarSessions/Pane/PaneTileData.hpp"

namespace vazadar {
namespace {

TEST(PaneValues, FormFactorsParseOnlyTheirExactTexts) {
    for (auto value : allPaneFormFactors) EXPECT_EQ(paneFormFactorFromString(toString(value)), value);
    for (const char* text : {"Auto", "KEYPAD", " list", "list ", "", "grid"})
        EXPECT_FALSE(paneFormFactorFromString(text)) << text;
}

PaneInputCommand command(uint64_t epoch, PaneInputCommand::Kind kind, std::optional<int64_t> key = std::nullopt,
                         PaneInputCommand::Event event = PaneInputCommand::Event::tap, std::optional<double> x = std::nullopt,
                         std::optional<double> y = std::nullopt,
                         std::optional<PaneInputCommand::SettingsTarget> target = std::nullopt) {
    PaneInputCommand c;
    c.epoch = epoch;
    c.kind = kind;
    c.key = key;
    c.event = event;
    c.x = x;
    c.y = y;
    c.target = target;
    return c;
}

TEST(PaneValues, InputCommandsDecodeByTheRules) {
    using K = PaneInputCommand::Kind;
    using E = PaneInputCommand::Event;
    struct Case {
        const char* body;
        std::optional<PaneInputCommand> expected;
    };
    const Case cases[] = {
        {R"({"epoch":4,"kind":"back"})", command(4, K::back)},
        {R"({"epoch":4,"kind":"key","key":8.0})", command(4, K::key, 8)},
        {R"({"epoch":4,"kind":"key","key":0,"x":5})", command(4, K::key, 0)},
        {R"({"epoch":0,"kind":"focusTap","x":1,"y":0})", command(0, K::focusTap, std::nullopt, E::tap, 1.0, 0.0)},
        {R"({"epoch":2,"kind":"pageNext","event":"longPress"})", command(2, K::pageNext, std::nullopt, E::longPress)},
        {R"({"epoch":2,"kind":"openSettings","target":"checkSetup"})",
         command(2, K::openSettings, std::nullopt, E::tap, std::nullopt, std::nullopt,
                          PaneInputCommand::SettingsTarget::checkSetup)},
        {R"({"epoch":4,"kind":"key","key":9})", std::nullopt},
        {R"({"epoch":4,"kind":"key","key":2.5})", std::nullopt},
        {R"({"epoch":4,"kind":"key","key":true})", std::nullopt},
        {R"({"epoch":4,"kind":"key"})", std::nullopt},
        {R"({"epoch":-1,"kind":"back"})", std::nullopt},
        {R"({"epoch":1.5,"kind":"back"})", std::nullopt},
        {R"({"epoch":"4","kind":"back"})", std::nullopt},
        {R"({"epoch":true,"kind":"back"})", std::nullopt},
        {R"({"epoch":0,"kind":"focusTap","x":1.0001,"y":0})", std::nullopt},
        {R"({"epoch":0,"kind":"focusTap","x":1})", std::nullopt},
        {R"({"epoch":0,"kind":"focusTap","x":1,"y":false})", std::nullopt},
        {R"({"epoch":2,"kind":"pageNext","event":"press"})", std::nullopt},
        {R"({"epoch":2,"kind":"pageNext","event":1})", std::nullopt},
        {R"({"epoch":2,"kind":"openSettings","target":"phones"})", std::nullopt},
        {R"({"epoch":2,"kind":"openSettings"})", std::nullopt},
        {R"({"epoch":2,"kind":"Back"})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {"back", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PaneInputCommand::decode(c.body), c.expected) << c.body;
}

TEST(PaneValues, InputResultBodiesAreExactAndEscapeTheirTexts) {
    struct Case {
        PaneInputResult result;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {PaneInputResult::ok(7, false), 200, R"({"ok":true,"dispatched":false,"epoch":7})"},
        {PaneInputResult::ok(3, true), 200, R"({"ok":true,"dispatched":true,"epoch":3})"},
        {PaneInputResult::staleEpoch(12), 409, R"({"error":"stale_epoch","epoch":12})"},
        {PaneInputResult::hostNotReady("starting"), 403, R"({"error":"host_not_ready","hostState":"starting"})"},
        {PaneInputResult::error("invalid_key"), 400, R"({"error":"invalid_key"})"},
        {PaneInputResult::hostNotReady("a\"b"), 403, R"({"error":"host_not_ready","hostState":"a\"b"})"},
        {PaneInputResult::forbidden("forbidden_peer"), 403, R"({"error":"forbidden_peer"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.status, c.status);
        EXPECT_EQ(c.result.body, c.body);
    }
}

TEST(PaneValues, EqualityIsMemberwise) {
    EXPECT_NE((PaneTileData{"ab", 2, 3}), (PaneTileData{"ab", 2, 4}));
    PaneLayoutMetadata a, b;
    b.gap = 7;
    EXPECT_NE(a, b);
    EXPECT_EQ(PaneDemandMode::live(30), PaneDemandMode::live(30));
    EXPECT_NE(PaneDemandMode::live(30), PaneDemandMode::live(15));
    EXPECT_NE(PaneDemandMode::none(), PaneDemandMode::onStateChange());
}

TEST(PaneValues, QueryParametersSplitDecodeAndKeepTheLastValue) {
    auto parameters = paneQueryParameters(std::string("a=1&&b=%zz&c=x+y&a=2&d&e=%41%20"));
    EXPECT_EQ(parameters["a"], "2");
    EXPECT_EQ(parameters["b"], "%zz");
    EXPECT_EQ(parameters["c"], "x+y");
    EXPECT_EQ(parameters["d"], "");
    EXPECT_EQ(parameters["e"], "A ");
    EXPECT_TRUE(paneQueryParameters(std::nullopt).empty());
    EXPECT_TRUE(paneQueryParameters(std::string()).empty());
    EXPECT_EQ(paneQueryParameters(std::string("x=%"))["x"], "%");
}

TEST(PaneValues, DemandFollowsVisibilityAndFront) {
    using W = PaneDemand::Watcher;
    using F = PaneFormFactorValue;
    const auto front = [](int32_t pid) { return pid != 99; };  // 99 is in the background
    struct Case {
        const char* name;
        std::vector<W> held;
        std::optional<W> recent;
        PaneDemand expected;
    };
    const Case cases[] = {
        {"legacy in front", {W{SubscriberVisibility::legacy(), 5, F::list}}, {}, {1, PaneDemandMode::live(30), F::list}},
        {"legacy behind", {W{SubscriberVisibility::legacy(), 99, F::list}}, {}, {1, PaneDemandMode::onStateChange(), F::list}},
        {"two foreground",
         {W{SubscriberVisibility::foreground(12), 5, F::keypad}, W{SubscriberVisibility::foreground(30), 6, F::keypad}},
         {},
         {2, PaneDemandMode::live(30), F::keypad}},
        {"foreground behind", {W{SubscriberVisibility::foreground(30), 99, F::list}}, {}, {0, PaneDemandMode::none(), F::portrait}},
        {"hidden", {W{SubscriberVisibility::hidden(), 5, F::list}}, {}, {0, PaneDemandMode::none(), F::portrait}},
        {"no pid counts as in front", {W{SubscriberVisibility::foreground(9), std::nullopt, F::list}}, {},
         {1, PaneDemandMode::live(9), F::list}},
        {"recent legacy behind", {}, W{SubscriberVisibility::legacy(), 99, F::landscape},
         {1, PaneDemandMode::onStateChange(), F::landscape}},
        {"recent foreground", {}, W{SubscriberVisibility::foreground(15), 5, F::landscape},
         {1, PaneDemandMode::live(15), F::landscape}},
        {"recent hidden", {}, W{SubscriberVisibility::hidden(), 5, F::landscape}, {0, PaneDemandMode::none(), F::portrait}},
        {"nobody", {}, {}, {0, PaneDemandMode::none(), F::portrait}},
    };
    for (const auto& c : cases) EXPECT_EQ(PaneDemand::compute(c.held, c.recent, F::portrait, front), c.expected) << c.name;
}

}  // namespace
}  // namespace vazadar
