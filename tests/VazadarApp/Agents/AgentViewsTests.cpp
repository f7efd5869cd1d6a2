// The decisions the Agents page views make: colour card, hue ring, adapter API page, notices,
// integration card, status pill and the list's selection.
#include <gtest/gtest.h>

#include <cmath>

#include "Vazadar/VazadarApp/Agents/AdapterAPIPageText.hpp"
#include "Vazadar/VazadarApp/Agents/AgentColourCard.hpp"
#include "Vazadar/VazadarApp/Agents/AgentIntegrationCard.hpp"
#include "Vazadar/VazadarApp/Agents/AgentNotices.hpp"
#include "Vazadar/VazadarApp/Agents/HueRingGeometry.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

using S = IntegrationStatus;

AgentPaneModel pane(const AgentKind& kind, std::optional<IntegrationStatus> status = std::nullopt) {
    AgentPaneModel p;
    p.descriptor = AgentDescriptor::lookup(kind);
    p.enabled = true;
    p.status = std::move(status);
    p.toolFound = true;
    return p;
}

AgentPaneModel adapter(bool stateColours, std::optional<double> hue = std::nullopt) {
    auto p = pane(AgentKind("dev.example.bot"));
    p.descriptor.origin = AgentOrigin::external;
    p.descriptor.palette.baseHue = 200;
    if (stateColours)
        p.descriptor.palette.states = std::map<SessionActivity, uint32_t>{{SessionActivity::thinking, 0x3366CC},
                                                                          {SessionActivity::waitingPermission, 0xCC9933}};
    p.userHue = hue;
    p.externalAccess = ExternalAdapterAccess::allowed;
    return p;
}

}  // namespace

TEST(AgentColourCard, TheModelFollowsStateColoursStoredAndDraggedHues) {
    const std::string own =
        "This adapter sets its own state colours. Drag the hue ring to use one hue for every state. Error always stays red.";
    EXPECT_EQ(AgentColourCard::make(adapter(false)), (AgentColourCard{false, std::nullopt, "Reset to default", "Error"}));
    EXPECT_EQ(AgentColourCard::make(adapter(true)), (AgentColourCard{true, own, "Use adapter colours", "Error (fixed)"}));
    const AgentColourCard yours{false, "Using your hue instead of the adapter's state colours.", "Use adapter colours",
                                "Error (fixed)"};
    EXPECT_EQ(AgentColourCard::make(adapter(true, 120)), yours);
    EXPECT_EQ(AgentColourCard::make(adapter(true), 150.0), yours);
    EXPECT_EQ(AgentColourCard::make(adapter(false), 150.0), AgentColourCard::make(adapter(false)));

    // Captions follow the stored hue, never the draft.
    auto coloured = adapter(true);
    EXPECT_EQ(AgentColourCard::swatchCaption(coloured, SessionActivity::thinking), "Set by this adapter");
    EXPECT_EQ(AgentColourCard::swatchCaption(coloured, SessionActivity::waitingQuestion), "Set by this adapter");
    EXPECT_EQ(AgentColourCard::swatchCaption(coloured, SessionActivity::done), "From this adapter's base hue");
    EXPECT_EQ(AgentColourCard::swatchCaption(coloured, SessionActivity::error), "From this adapter's base hue");
    EXPECT_EQ(AgentColourCard::swatchCaption(adapter(true, 100), SessionActivity::thinking), "From this adapter's base hue");
    coloured.descriptor.palette.anchorAttention = true;
    EXPECT_EQ(AgentColourCard::swatchCaption(coloured, SessionActivity::waitingPermission), "From this adapter's base hue");
    EXPECT_FALSE(AgentColourCard::swatchCaption(adapter(false), SessionActivity::thinking));

    auto icon = adapter(true);
    icon.hasCustomIcon = true;
    EXPECT_EQ(AgentColourCard::extrasNote(icon), "Includes its own icon and state colours");
    icon.descriptor.palette.states.reset();
    EXPECT_EQ(AgentColourCard::extrasNote(icon), "Includes its own icon");
    EXPECT_EQ(AgentColourCard::extrasNote(adapter(true)), "Includes its own state colours");
    EXPECT_FALSE(AgentColourCard::extrasNote(adapter(false)));

    // A commit compares with the raw base hue; the readout uses the resolved one.
    EXPECT_FALSE(AgentColourCard::committedHue(adapter(false), 200.4));
    EXPECT_EQ(AgentColourCard::committedHue(adapter(false), 200.5), 200.5);
    auto claude = pane(AgentKind::claudeCode);
    EXPECT_EQ(AgentColourCard::defaultText(claude, std::nullopt), "default");
    claude.userHue = 10;
    EXPECT_EQ(AgentColourCard::defaultText(claude, std::nullopt), "default 80\u00B0");
    EXPECT_NEAR(AgentColourCard::effectiveSpec(claude, std::nullopt).resolvedBaseHue(), 345.9, 1e-9);
    EXPECT_EQ(AgentColourCard::effectiveSpec(claude, 50.0).baseHue, 50.0);
    EXPECT_FALSE(AgentColourCard::effectiveSpec(adapter(true), 50.0).states);
}

TEST(HueRingGeometry, DragsStepsAndSegmentsKeepOutOfTheErrorBand) {
    struct Drag {
        double angle;  // degrees from the top, clockwise
        double hue;
    };
    const double size = 150, radius = 60;
    for (const auto& d : std::vector<Drag>{{0, 345}, {90, 90}, {30, 345}, {31, 76}, {345, 345}, {76, 76}, {180, 180},
                                           {200.5, 201}, {-0.4, 345}}) {
        const double a = (d.angle - 90) * 3.14159265358979323846 / 180;
        EXPECT_EQ(HueRingGeometry::dragHue(size / 2 + radius * std::cos(a), size / 2 + radius * std::sin(a), size), d.hue)
            << d.angle;
    }
    for (double h = 346; h < 360; ++h) EXPECT_EQ(HueRingGeometry::skipErrorBand(h), 345) << h;
    for (double h = 0; h <= 30; ++h) EXPECT_EQ(HueRingGeometry::skipErrorBand(h), 345) << h;
    for (double h = 31; h <= 75; ++h) EXPECT_EQ(HueRingGeometry::skipErrorBand(h), 76) << h;

    struct Step {
        double from, by, to;
    };
    for (const auto& s : std::vector<Step>{{340, 5, 345}, {345, 5, 76}, {76, -5, 345}, {80, -5, 76}, {344, 5, 345},
                                           {79.85, 5, 84.85}, {200, -5, 195}, {345.4, 5, 76}}) {
        EXPECT_NEAR(HueRingGeometry::step(s.from, s.by), s.to, 1e-9) << s.from << " " << s.by;
    }

    // Segments inside the band are drawn in the track colour: 346.5 ... 73.5 are in it.
    EXPECT_TRUE(HueRingGeometry::inErrorBand(HueRingGeometry::segmentHue(115)));  // 346.5
    EXPECT_TRUE(HueRingGeometry::inErrorBand(HueRingGeometry::segmentHue(24)));   // 73.5
    EXPECT_FALSE(HueRingGeometry::inErrorBand(HueRingGeometry::segmentHue(25)));  // 76.5
    EXPECT_FALSE(HueRingGeometry::inErrorBand(HueRingGeometry::segmentHue(114))); // 343.5

    const auto& colours = HueRingGeometry::segmentColours(AdapterPaletteSpec::claudeCode);
    ASSERT_EQ(colours.size(), 120u);
    auto shifted = AdapterPaletteSpec::claudeCode;
    shifted.baseHue = 200;
    EXPECT_EQ(&HueRingGeometry::segmentColours(shifted), &colours);  // one cache entry per template
    EXPECT_NE(colours[30], colours[90]);
}

TEST(AdapterAPIPageText, StatusWordFlagsAndTheButtonFollowTheAPIsState) {
    struct Case {
        bool enabled;
        AdapterAPIStatus status;
        std::string word;
        bool ok, neutral, regenerate;
    };
    for (const auto& c : std::vector<Case>{{true, AdapterAPIStatus::serving("/f"), "written", true, false, true},
                                           {true, AdapterAPIStatus::off(), "starting", false, false, false},
                                           {false, AdapterAPIStatus::off(), "off", false, true, false},
                                           {true, AdapterAPIStatus::waitingForSocket(), "waiting for socket", false, false,
                                            false}}) {
        const AdapterAPIModel api{c.enabled, c.status, "/f"};
        EXPECT_EQ(AdapterAPIPageText::statusWord(api), c.word);
        EXPECT_EQ(AdapterAPIPageText::statusOK(api), c.ok);
        EXPECT_EQ(AdapterAPIPageText::statusNeutral(api), c.neutral);
        EXPECT_EQ(AdapterAPIPageText::regenerateEnabled(api), c.regenerate);
    }
    EXPECT_EQ(AdapterAPIPageText::curlExample("/a b/\"$x`\\.json"),
              "F=\"/a b/\\\"\\$x\\`\\\\.json\"\n"
              "S=$(jq -r .socketPath \"$F\")\n"
              "curl -sS --unix-socket \"$S\" \\\n"
              "  -K <(printf 'header = \"Authorization: Bearer %s\"\\n' \\\n"
              "         \"$(jq -r .token \"$F\")\") \\\n"
              "  -H 'Content-Type: application/json' \\\n"
              "  http://localhost/a/v1/info");
}

TEST(AgentNotices, EachAgentGetsTheNoticesItsStatusAndSessionsCallFor) {
    AgentsModel model;
    auto titles = [&](const AgentPaneModel& p) {
        std::vector<std::string> out;
        for (const auto& n : AgentNotices::make(p, model))
            out.push_back(n.callout ? n.callout->title : std::to_string(static_cast<int>(n.kind)));
        return out;
    };
    using L = std::vector<std::string>;
    const std::string sessionsRow = std::to_string(static_cast<int>(AgentNotices::Kind::backgroundSessions));

    auto claude = pane(AgentKind::claudeCode, S::installed("1"));
    for (int i = 0; i < 5; ++i) {
        auto s = session("p" + std::to_string(i), i);
        s.pid = 100 + i;
        claude.sessions.push_back(s);
    }
    auto late = session("late", 9);
    late.pid = 999;
    claude.sessions.push_back(late);
    claude.sessionsPredatingHooks = std::set<int32_t>{100, 101, 102, 103, 104};
    auto notices = AgentNotices::make(claude, model);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].callout->title, "Restart 5 sessions for live text");
    EXPECT_EQ(*notices[0].callout->footer, "title p0  \u00B7  title p1  \u00B7  title p2  \u00B7  title p3");
    EXPECT_EQ(notices[1].callout->title, "No hook events received");
    EXPECT_TRUE(notices[1].callout->text.ends_with("machine."));
    EXPECT_EQ(notices[1].callout->button, AgentNotices::Button::copyTestCommand);
    claude.lastHookError = HookDeliveryLog::Entry{7, Date::now()};
    EXPECT_TRUE(AgentNotices::make(claude, model)[1].callout->text.find(" Last hook error: curl exit 7 at ") !=
                std::string::npos);
    claude.sessions.resize(1);
    EXPECT_EQ(titles(claude), (L{"Restart 1 session for live text", sessionsRow}));
    claude.status.reset();
    EXPECT_EQ(titles(claude), (L{sessionsRow}));
    claude.status = S::error("x");
    EXPECT_EQ(titles(claude), (L{sessionsRow}));

    EXPECT_EQ(titles(pane(AgentKind::codex, S::needsReview("r"))), (L{"Trust the Vazadar hooks in Codex"}));
    auto codex = pane(AgentKind::codex, S::needsRestartOfSessions());
    EXPECT_EQ(titles(codex), (L{"Optional hooks installed"}));
    codex.hooksDelivering = true;
    EXPECT_EQ(titles(codex), (L{"Optional hooks trusted and delivering"}));
    EXPECT_EQ(titles(pane(AgentKind::codex)), (L{"Ready with nothing to install"}));
    auto review = pane(AgentKind::codex, S::needsReview("r"));
    review.toolFound = false;
    const auto trust = AgentNotices::make(review, model)[0].callout;
    EXPECT_FALSE(trust->buttonEnabled);
    EXPECT_EQ(trust->steps[1], "Review the 12 Vazadar hooks and trust them.");

    EXPECT_EQ(AgentNotices::make(pane(AgentKind::kimiCode), model)[0].callout->symbol, "bolt.horizontal.circle");
    model.kimiServerRunning = true;
    EXPECT_EQ(AgentNotices::make(pane(AgentKind::kimiCode), model)[0].callout->text,
              "Kimi server running. Its sessions can take keypad answers.");
    EXPECT_EQ(AgentNotices::make(pane(AgentKind::zcode), model).back().kind, AgentNotices::Kind::zcodeKeys);
    EXPECT_TRUE(AgentNotices::make(pane(AgentKind::antigravity), model).empty());

    auto bot = adapter(false);
    EXPECT_TRUE(AgentNotices::make(bot, model).empty());
    bot.externalAccess = ExternalAdapterAccess::denied;
    EXPECT_EQ(titles(bot), (L{"Denied"}));
    bot.externalAccess = ExternalAdapterAccess::awaitingUser;
    EXPECT_EQ(AgentNotices::make(bot, model)[0].callout->button, AgentNotices::Button::allow);

    EXPECT_EQ(AgentNotices::privacyNote(pane(AgentKind::antigravity)), "");
    EXPECT_TRUE(AgentNotices::privacyNote(bot).starts_with(bot.descriptor.displayName + " sends its sessions"));
}

TEST(AgentIntegrationCard, TitlesSymbolsAndButtonsFollowTheStatus) {
    struct Case {
        AgentKind kind;
        std::optional<IntegrationStatus> status;
        bool busy;
        std::string title, symbol, install;
        bool removeShown;
    };
    const std::vector<Case> cases = {
        {AgentKind::claudeCode, std::nullopt, false, "Checking\u2026", "puzzlepiece.extension", "Install", false},
        {AgentKind::codex, std::nullopt, false, "Optional hooks", "puzzlepiece.extension", "Install", false},
        {AgentKind::claudeCode, S::needsRestartOfSessions(), false, "Plugin installed, restart sessions", "checkmark",
         "Reinstall", true},
        {AgentKind::claudeCode, S::needsReview("x"), false, "Needs review in Claude Code", "hand.raised", "Reinstall", true},
        {AgentKind::codex, S::needsReview("x"), false, "Optional hooks need review", "hand.raised", "Reinstall", true},
        {AgentKind::kimiCode, S::error("x"), false, "Hooks need attention", "exclamationmark", "Install", false},
        {AgentKind::claudeCode, S::cliNotFound(), false, "Claude Code not found", "puzzlepiece.extension", "Install", false},
        {AgentKind::antigravity, S::outdated("x"), true, "Hooks out of date", "arrow.triangle.2.circlepath", "Working\u2026",
         false},
        {AgentKind::claudeCode, S::installed("1"), true, "Plugin installed", "checkmark", "Working\u2026", true},
    };
    for (const auto& c : cases) {
        auto p = pane(c.kind, c.status);
        p.busy = c.busy;
        const auto card = AgentIntegrationCard::make(p);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.symbol, c.symbol) << c.title;
        EXPECT_EQ(card.installTitle, c.install) << c.title;
        EXPECT_EQ(card.removeShown, c.removeShown) << c.title;
        EXPECT_EQ(card.installEnabled, !c.busy) << c.title;
        EXPECT_EQ(card.removeEnabled, !c.busy) << c.title;
    }
    auto missing = pane(AgentKind::claudeCode, S::installed("1"));
    missing.toolFound = false;
    EXPECT_FALSE(AgentIntegrationCard::make(missing).installEnabled);
    EXPECT_EQ(AgentIntegrationCard::make(pane(AgentKind::codex)).filesHeading, "WRITES ONLY IF YOU INSTALL");
    EXPECT_EQ(AgentIntegrationCard::make(pane(AgentKind::claudeCode)).filesHeading, "WRITES");
}

TEST(AgentStatusPill, ColourAndLightFollowTheFirstRule) {
    using C = AgentStatusPill::Colour;
    auto off = pane(AgentKind::claudeCode, S::installed("1"));
    off.sessions = {session("w", 0, SessionActivity::waitingPermission)};
    off.enabled = false;
    EXPECT_EQ(AgentStatusPill::make(off), (AgentStatusPill{C::faint, false}));
    off.enabled = true;
    EXPECT_EQ(AgentStatusPill::make(off), (AgentStatusPill{C::waitingTag, true}));
    EXPECT_EQ(AgentStatusPill::make(pane(AgentKind::zcode, S::installed("1"))), (AgentStatusPill{C::dim, false}));
    EXPECT_EQ(AgentStatusPill::make(pane(AgentKind::codex, S::needsReview("r"))), (AgentStatusPill{C::thinkingTag, false}));
    EXPECT_EQ(AgentStatusPill::make(pane(AgentKind::claudeCode, S::needsReview("r"))), (AgentStatusPill{C::waitingTag, true}));
    EXPECT_EQ(AgentStatusPill::make(pane(AgentKind::claudeCode, S::error("r"))), (AgentStatusPill{C::oxblood, true}));
    EXPECT_EQ(AgentStatusPill::make(pane(AgentKind::claudeCode)), (AgentStatusPill{C::faint, false}));
    auto live = pane(AgentKind::codex);
    live.sessions = {session("t", 0, SessionActivity::thinking)};
    EXPECT_EQ(AgentStatusPill::make(live), (AgentStatusPill{C::thinkingTag, true}));
}

TEST(AgentsModel, TheShownAgentFallsBackWithoutChangingTheSelection) {
    AgentsModel model;
    model.agents = {pane(AgentKind::claudeCode), pane(AgentKind::codex)};
    model.agents[1].enabled = false;
    model.external = {adapter(false)};
    model.external[0].externalAccess = ExternalAdapterAccess::awaitingUser;
    EXPECT_EQ(model.shownAgent(AgentKind::codex)->id(), AgentKind::codex);
    EXPECT_EQ(model.shownAgent(AgentKind("dev.example.bot"))->id(), AgentKind("dev.example.bot"));
    EXPECT_EQ(model.shownAgent(AgentKind("dev.gone"))->id(), AgentKind::claudeCode);
    EXPECT_EQ(model.shownAgent(AgentsModel::adapterAPISelection()), nullptr);
    EXPECT_EQ(model.enabledCount(), 1);
    EXPECT_EQ(model.allowedExternalCount(), 0);
}
