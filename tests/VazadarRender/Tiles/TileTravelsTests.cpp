// Tile travels and text holds, driven by sequences of page layouts on an injected clock far
// from zero (the frame clock counts from the reference date).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "VazadarRender/Tiles/TileTravels.hpp"

namespace vazadar {
namespace {

constexpr double T0 = 800000000.0;

SessionSnapshot snapshot(const std::string& id, SessionActivity activity = SessionActivity::thinking,
                         double since = T0 - 60) {
    SessionSnapshot s;
    s.id = id;
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.title = "Title " + id;
    s.activity = activity;
    s.activitySince = Date{since};
    return s;
}

std::string uidOf(const std::string& id) { return snapshot(id).uid(); }

struct Page {
    std::vector<std::string> ids;  // session id per key, "" for none
    PadMode mode = PadMode::grid();
    SessionActivity activity = SessionActivity::thinking;
};

PadLayout layoutOf(const Page& page) {
    std::vector<KeyContent> keys;
    for (const auto& id : page.ids)
        keys.push_back(id.empty() ? KeyContent::empty() : KeyContent::session(snapshot(id, page.activity)));
    while (keys.size() < 9) keys.push_back(KeyContent::empty());
    return PadLayout(std::move(keys), page.mode);
}

DetailTileText textOf(const KeyContent& key) {
    auto s = key.as<KeyContent::Session>();
    if (!s) return DetailTileText(DetailTileText::Kind::empty);
    DetailTileText t(DetailTileText::Kind::session);
    t.uid = s->session.uid();
    t.title = s->session.title;
    t.agent = s->session.agent;
    t.activity = s->session.activity;
    t.state = std::string(toString(s->session.activity));
    return t;
}

TileSurfaceGrid grid() {
    TileSurfaceGrid g;
    for (int i = 0; i < 9; ++i) g.frames.push_back(RectF{double(i % 3) * 110, double(i / 3) * 110, 100, 100});
    return g;
}

double outset(TileSize s) { return std::min(std::trunc(s.width), std::trunc(s.height)) / 118 * 56; }

// One surface: orb images are one fixed image per session uid.
struct Surface {
    TileTravels travels;
    std::map<std::string, TileImage> orbOf;
    std::vector<DetailTileText> drawn;
    bool orbsMissing = false;

    TileImage orbFor(const std::string& uid) {
        auto& image = orbOf[uid];
        if (!image) image = makeTileImage(CAIRO_FORMAT_ARGB32, 4, 4);
        return image;
    }
    void update(const Page& page, double t) {
        PadLayout layout = layoutOf(page);
        std::vector<DetailTileText> texts;
        std::map<int64_t, TileImage> orbs;
        for (size_t i = 0; i < layout.keys.size(); ++i) {
            texts.push_back(textOf(layout.keys[i]));
            if (!texts.back().uid.empty() && !orbsMissing) orbs[int64_t(i)] = orbFor(texts.back().uid);
        }
        drawn = travels.advance(layout, texts, orbs, grid(), t);
    }
    TileTravelDecoration at(int64_t key, double t) const { return travels.decoration(key, grid(), outset, t); }
};

Page gridPage(std::map<int, std::string> placed) {
    Page p;
    p.ids.assign(9, "");
    for (const auto& [k, id] : placed) p.ids[size_t(k)] = id;
    return p;
}

struct Step {
    double t;  // seconds after T0
    Page page;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::function<void(Surface&)> check;
};

TEST(TileTravelsTest, LayoutSequences) {
    const Case cases[] = {
        {"the first update starts nothing", {{0, gridPage({{2, "a"}, {3, "b"}})}},
         [](Surface& s) {
             EXPECT_TRUE(s.travels.travels().empty());
             EXPECT_TRUE(s.at(2, T0).isEmpty());
         }},
        {"a move carries the settled orb and swaps the texts",
         {{0, gridPage({{2, "a"}})}, {0.033, gridPage({{5, "a"}})}},
         [](Surface& s) {
             ASSERT_EQ(s.travels.travels().size(), 1u);
             const auto& t = s.travels.travels()[0];
             EXPECT_EQ(t.kind, TravelKind::move);
             EXPECT_EQ(t.fromKey, 2);
             EXPECT_EQ(t.toKey, 5);
             EXPECT_EQ(t.orb.get(), s.orbOf[uidOf("a")].get());
             auto left = s.at(2, T0 + 0.033);
             ASSERT_EQ(left.orbs.size(), 1u);
             EXPECT_EQ(left.orbs[0].offset, (PointF{0, 0}));
             EXPECT_EQ(left.orbs[0].weight, 1);
             ASSERT_EQ(left.outgoing.size(), 1u);
             EXPECT_EQ(left.outgoing[0].text.title, "Title a");
             EXPECT_EQ(left.outgoing[0].alpha, 1);
             auto reached = s.at(5, T0 + 0.033);
             EXPECT_FALSE(reached.resident);
             EXPECT_EQ(reached.textAlpha, 0);
             EXPECT_TRUE(reached.orbs.empty());
             // Halfway at 0.4 s.
             auto mid = s.at(5, T0 + 0.433);
             ASSERT_EQ(mid.orbs.size(), 1u);
             // From (220, 0) to (220, 110), seen from key 5 at (220, 110).
             EXPECT_NEAR(mid.orbs[0].offset.x, 0, 1e-3);
             EXPECT_NEAR(mid.orbs[0].offset.y, -55, 1e-3);
             // The destination shows the travelling orb, not its own.
             auto settled = s.travels.settled({{5, s.orbFor("other")}});
             EXPECT_EQ(settled.at(5).get(), s.orbOf[uidOf("a")].get());
         }},
        {"arrival after 0.8 s clears the travel",
         {{0, gridPage({{2, "a"}})}, {0.033, gridPage({{5, "a"}})}, {0.5, gridPage({{5, "a"}})},
          {0.84, gridPage({{5, "a"}})}},
         [](Surface& s) {
             EXPECT_TRUE(s.travels.travels().empty());
             EXPECT_TRUE(s.at(2, T0 + 0.84).isEmpty());
             EXPECT_TRUE(s.at(5, T0 + 0.84).isEmpty());
         }},
        {"a new session fades its text in", {{0, gridPage({})}, {0.1, gridPage({{3, "n"}})}},
         [](Surface& s) {
             ASSERT_EQ(s.travels.travels().size(), 1u);
             EXPECT_EQ(s.travels.travels()[0].kind, TravelKind::arrive);
             EXPECT_EQ(s.at(3, T0 + 0.1 + 0.44).textAlpha, 0);
             EXPECT_GT(s.at(3, T0 + 0.1 + 0.6).textAlpha, 0);
             EXPECT_EQ(s.at(3, T0 + 0.1 + 0.8).textAlpha, 1);
             EXPECT_TRUE(s.at(3, T0 + 0.1).orbs.empty());
             EXPECT_TRUE(s.at(3, T0 + 0.1).resident);
         }},
        {"a leaving session fades its old text out", {{0, gridPage({{6, "d"}})}, {0.1, gridPage({})}},
         [](Surface& s) {
             ASSERT_EQ(s.travels.travels().size(), 1u);
             EXPECT_EQ(s.travels.travels()[0].kind, TravelKind::depart);
             auto now = s.at(6, T0 + 0.1);
             ASSERT_EQ(now.outgoing.size(), 1u);
             EXPECT_EQ(now.outgoing[0].text.title, "Title d");
             EXPECT_TRUE(now.orbs.empty());
             EXPECT_TRUE(s.at(6, T0 + 0.1 + 0.25).outgoing.empty());
         }},
        {"two sessions swap keys", {{0, gridPage({{0, "a"}, {1, "b"}})}, {0.03, gridPage({{0, "b"}, {1, "a"}})}},
         [](Surface& s) {
             ASSERT_EQ(s.travels.travels().size(), 2u);
             EXPECT_EQ(s.travels.travels()[0].toKey, 0);
             EXPECT_EQ(s.travels.travels()[0].uid, uidOf("b"));
             EXPECT_EQ(s.travels.travels()[1].toKey, 1);
             for (int64_t k : {0, 1}) {
                 auto d = s.at(k, T0 + 0.2);
                 EXPECT_FALSE(d.resident);
                 EXPECT_EQ(d.orbs.size(), 2u);
                 EXPECT_LT(d.textAlpha, 1);
             }
         }},
        {"moving again starts from where the orb is",
         {{0, gridPage({{0, "a"}})}, {0.1, gridPage({{2, "a"}})}, {0.4, gridPage({{7, "a"}})}},
         [](Surface& s) {
             ASSERT_EQ(s.travels.travels().size(), 1u);
             const auto& t = s.travels.travels()[0];
             EXPECT_EQ(t.fromKey, 2);
             EXPECT_EQ(t.toKey, 7);
             EXPECT_GT(t.from.x, 0);
             EXPECT_LT(t.from.x, 220);
             EXPECT_EQ(t.from.y, 0);
         }},
        {"a clock jump back drops every travel",
         {{0, gridPage({{0, "a"}})}, {0.1, gridPage({{2, "a"}})}, {0.09, gridPage({{4, "a"}})}},
         [](Surface& s) { EXPECT_TRUE(s.travels.travels().empty()); }},
        {"a gap above half a second starts nothing", {{0, gridPage({{0, "a"}})}, {0.6, gridPage({{2, "a"}})}},
         [](Surface& s) { EXPECT_TRUE(s.travels.travels().empty()); }},
        {"changing view starts nothing",
         {{0, gridPage({{0, "a"}})},
          {0.1, Page{{"", "", "a"}, PadMode::subagents("p1", 2)}}},
         [](Surface& s) {
             EXPECT_TRUE(s.travels.travels().empty());
             EXPECT_EQ(s.travels.lastView(), std::optional<std::string>("subagents/2/p1"));
             EXPECT_EQ(s.travels.lastKeyOf().at(uidOf("a")), 2);
         }},
        {"a focus view forgets the keys",
         {{0, gridPage({{0, "a"}})}, {0.1, Page{{"a"}, PadMode::focus("x")}}, {0.2, gridPage({{3, "a"}})}},
         [](Surface& s) { EXPECT_TRUE(s.travels.travels().empty()); }},
        {"the ninth key never travels", {{0, gridPage({{8, "z"}})}, {0.1, gridPage({{0, "z"}})}},
         [](Surface& s) {
             ASSERT_EQ(s.travels.travels().size(), 1u);
             EXPECT_EQ(s.travels.travels()[0].kind, TravelKind::arrive);
         }},
        {"a non-finite time breaks continuity",
         {{0, gridPage({{0, "a"}})}, {std::nan(""), gridPage({{2, "a"}})}, {0.1, gridPage({{4, "a"}})}},
         [](Surface& s) {
             EXPECT_TRUE(s.travels.travels().empty());
             EXPECT_TRUE(s.travels.decoration(0, grid(), outset, std::nan("")).isEmpty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface;
        for (const auto& step : c.steps) surface.update(step.page, T0 + step.t);
        c.check(surface);
    }
}

TEST(TileTravelsTest, OrbsOnlyTravelWhenTheyWereSettled) {
    // No orb image before the move: the destination loses its own image during the move.
    Surface bare;
    bare.orbsMissing = true;
    bare.update(gridPage({{1, "a"}}), T0);
    bare.update(gridPage({{4, "a"}}), T0 + 0.03);
    EXPECT_FALSE(bare.travels.travels()[0].orb);
    EXPECT_EQ(bare.travels.settled({{4, bare.orbFor("x")}}).count(4), 0u);
    // An arrival is not settled yet: moving within 0.8 s carries no orb.
    Surface fresh;
    fresh.update(gridPage({}), T0);
    fresh.update(gridPage({{1, "a"}}), T0 + 0.1);
    fresh.update(gridPage({{2, "a"}}), T0 + 0.3);
    ASSERT_EQ(fresh.travels.travels().size(), 1u);
    EXPECT_EQ(fresh.travels.travels()[0].kind, TravelKind::move);
    EXPECT_FALSE(fresh.travels.travels()[0].orb);
}

TEST(TileTravelsTest, KeysOutsideTheRectanglesAreNeutral) {
    Surface s;
    s.update(gridPage({{0, "a"}}), T0);
    TileSurfaceGrid small;
    small.frames.push_back(RectF{0, 0, 100, 100});
    PadLayout moved = layoutOf(gridPage({{6, "a"}}));
    std::vector<DetailTileText> texts;
    for (const auto& k : moved.keys) texts.push_back(textOf(k));
    s.travels.advance(moved, texts, {}, small, T0 + 0.03);
    EXPECT_TRUE(s.travels.travels().empty());
    EXPECT_TRUE(s.travels.decoration(7, small, outset, T0 + 0.1).isEmpty());
    EXPECT_TRUE(s.travels.decoration(-1, small, outset, T0 + 0.1).isEmpty());
}

TEST(TileTravelsTest, ViewKeys) {
    EXPECT_EQ(TileTravels::view(PadMode::grid()), std::optional<std::string>("grid"));
    EXPECT_EQ(TileTravels::view(PadMode::subagents("p1", 2)), std::optional<std::string>("subagents/2/p1"));
    EXPECT_FALSE(TileTravels::view(PadMode::focus("u")));
    EXPECT_FALSE(TileTravels::view(PadMode::subagentFocus("p", "s", 0)));
}

// Text holds: one session on key 0 changing status.
struct HoldStep {
    double t;
    SessionActivity activity;
    std::string tool;
    std::string timer;
    double since;  // activitySince, seconds after T0
};

struct HoldSurface {
    TileTravels travels;
    std::vector<DetailTileText> drawn;
    void update(const HoldStep& step) {
        SessionSnapshot s = snapshot("h", step.activity, T0 + step.since);
        std::vector<KeyContent> keys{KeyContent::session(s)};
        while (keys.size() < 9) keys.push_back(KeyContent::empty());
        PadLayout layout(std::move(keys), PadMode::grid());
        std::vector<DetailTileText> texts;
        for (const auto& k : layout.keys) texts.push_back(textOf(k));
        texts[0].tool = step.tool;
        texts[0].timer = step.timer;
        drawn = travels.advance(layout, texts, {}, grid(), T0 + step.t);
    }
};

TEST(TileTextHoldTest, Sequences) {
    using A = SessionActivity;
    struct HoldCase {
        const char* name;
        std::vector<HoldStep> steps;
        SessionActivity shownActivity;
        std::string shownTimer;
        bool held;
        std::optional<double> fadeStart;  // after T0; none without a cross-fade
    } cases[] = {
        {"a young text holds a change", {{0, A::thinking, "", "", 0}, {0.1, A::thinking, "", "", 0},
                                         {0.5, A::tool, "Edit", "", 0.4}},
         A::thinking, "", true, std::nullopt},
        {"the hold ends after 1.5 s and fades from then",
         {{0, A::thinking, "", "", 0}, {0.1, A::thinking, "", "", 0}, {0.5, A::tool, "Edit", "", 0.4},
          {1.0, A::tool, "Edit", "", 0.4}, {1.4, A::tool, "Edit", "", 0.4}, {1.6, A::tool, "Edit", "", 0.4}},
         A::tool, "", false, 1.6},
        {"urgent changes are never held",
         {{0, A::thinking, "", "", 0}, {0.1, A::thinking, "", "", 0}, {0.3, A::waitingPermission, "", "", 0.3}},
         A::waitingPermission, "", false, 0.3},
        {"errors are never held", {{0, A::thinking, "", "", 0}, {0.1, A::thinking, "", "", 0},
                                   {0.3, A::error, "", "", 0.3}},
         A::error, "", false, 0.3},
        {"streaming starts at once", {{0, A::thinking, "", "", 0}, {0.1, A::thinking, "", "", 0},
                                      {0.3, A::streaming, "", "", 0.25}},
         A::streaming, "", false, 0.25},
        {"streaming with another tool is held",
         {{0, A::streaming, "a", "", 0}, {0.1, A::streaming, "a", "", 0}, {0.3, A::streaming, "b", "", 0}},
         A::streaming, "", true, std::nullopt},
        {"a timer alone shows at once", {{0, A::thinking, "", "1:00", -5}, {0.1, A::thinking, "", "1:01", -5}},
         A::thinking, "1:01", false, std::nullopt},
        {"a late change fades from its start",
         {{0, A::thinking, "", "", 0}, {0.1, A::thinking, "", "", 0}, {0.5, A::thinking, "", "", 0},
          {1.0, A::thinking, "", "", 0}, {1.5, A::thinking, "", "", 0}, {2.0, A::thinking, "", "", 0},
          {2.5, A::thinking, "", "", 0}, {3.0, A::done, "", "", 1.0}},
         A::done, "", false, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoldSurface s;
        for (const auto& step : c.steps) s.update(step);
        EXPECT_EQ(s.drawn[0].activity, c.shownActivity);
        EXPECT_EQ(s.drawn[0].timer, c.shownTimer);
        ASSERT_TRUE(s.travels.shown().count(0));
        const auto& e = s.travels.shown().at(0);
        EXPECT_EQ(e.held, c.held);
        EXPECT_EQ(e.from.has_value(), c.fadeStart.has_value());
        if (c.fadeStart) {
            EXPECT_NEAR(e.t0, T0 + *c.fadeStart, 1e-6);
        }
    }
}

TEST(TileTextHoldTest, CrossFadeCurve) {
    HoldSurface s;
    s.update({0, SessionActivity::thinking, "", "", -5});
    s.update({0.1, SessionActivity::thinking, "", "", -5});
    s.update({0.3, SessionActivity::waitingPermission, "", "", 0.3});
    const double t0 = T0 + 0.3;
    struct Row {
        double after;
        double opacity;
        std::optional<double> outgoing;
    } rows[] = {
        {0.0, 0, 1.0}, {0.15, 0, 0.768}, {0.3, 0, std::nullopt}, {0.45, 0.768, std::nullopt}, {0.6, 1, std::nullopt},
    };
    for (const auto& r : rows) {
        auto d = s.travels.decoration(0, grid(), outset, t0 + r.after);
        EXPECT_NEAR(d.textAlpha, r.opacity, 0.002) << r.after;
        ASSERT_EQ(d.outgoing.size(), r.outgoing ? 1u : 0u) << r.after;
        if (r.outgoing) {
            EXPECT_NEAR(d.outgoing[0].alpha, *r.outgoing, 0.002);
        }
        // Same session, same title: the title stays still while the status fades.
        EXPECT_EQ(d.steady, r.after < 0.6);
    }
    // The next update after the fade removes it.
    s.update({1.0, SessionActivity::waitingPermission, "", "", 0.3});
    EXPECT_FALSE(s.travels.shown().at(0).from);
}

TEST(TileTextHoldTest, AnotherSessionOnTheKeyStartsFresh) {
    TileTravels travels;
    auto run = [&](const std::string& id, SessionActivity activity, double t) {
        std::vector<KeyContent> keys{KeyContent::session(snapshot(id, activity, T0 - 5))};
        while (keys.size() < 9) keys.push_back(KeyContent::empty());
        PadLayout layout(std::move(keys), PadMode::grid());
        std::vector<DetailTileText> texts;
        for (const auto& k : layout.keys) texts.push_back(textOf(k));
        return travels.advance(layout, texts, {}, grid(), T0 + t);
    };
    run("a", SessionActivity::thinking, 0);
    run("a", SessionActivity::thinking, 0.1);
    auto drawn = run("b", SessionActivity::tool, 0.2);
    EXPECT_EQ(drawn[0].activity, SessionActivity::tool);
    EXPECT_FALSE(travels.shown().at(0).from);
    EXPECT_FALSE(travels.shown().at(0).held);
}

}  // namespace
}  // namespace vazadar
