// Hub strip resolution: pips from the page's keys or the summary, counts, the urgent state,
// the study choice, the waiting name and the agent entries.
#include <gtest/gtest.h>

#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::session;

const AgentKind codex{"codex"};

HubSummary summaryWith(std::map<SessionActivity, int64_t> counts) {
    return HubSummary::make(std::move(counts), {}, 0, 1, "", {}, std::nullopt, {}, std::nullopt);
}

std::vector<KeyContent> pageOf(const std::vector<SessionSnapshot>& sessions) {
    std::vector<KeyContent> keys;
    for (const auto& s : sessions) keys.push_back(KeyContent::session(s));
    while (keys.size() < 8) keys.push_back(KeyContent::empty());
    keys.push_back(KeyContent::hub(HubSummary::build(sessions, 0, "")));
    return keys;
}

TEST(HubStripResolution, PipsFollowThePageKeysOrTheSummary) {
    HubStripRenderer renderer;
    const auto& appearance = Appearance::standard();
    std::vector<SessionSnapshot> one{session("a", 0, SessionActivity::thinking)};
    auto keys = pageOf(one);
    auto r = renderer.resolve(HubSummary::build(one, 0, ""), keys, appearance);
    ASSERT_EQ(r.pips.size(), 8u);
    EXPECT_EQ(r.pips[0].state, OrbState::thinking);
    EXPECT_EQ(r.pips[0].seed, HubStripRenderer::pipSeed("a"));
    for (size_t i = 1; i < 8; ++i) EXPECT_EQ(r.pips[i].state, OrbState::empty) << i;

    // No session on the page's keys: the summary's page activities light the pips.
    HubSummary summary = summaryWith({{SessionActivity::tool, 1}, {SessionActivity::error, 1}});
    summary.pageActivities = {SessionActivity::tool, SessionActivity::error, SessionActivity::done};
    summary.pageAgents = {codex, AgentKind::claudeCode};
    std::vector<KeyContent> topics(9, KeyContent::empty());
    r = renderer.resolve(summary, topics, appearance);
    ASSERT_EQ(r.pips.size(), 8u);
    const OrbState want[] = {OrbState::tool, OrbState::error, OrbState::done, OrbState::empty};
    const float seeds[] = {0.3f, 1.5f, 2.7f, 0.0f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.pips[i].state, want[i]) << i;
        EXPECT_FLOAT_EQ(r.pips[i].seed, seeds[i]) << i;
    }
    EXPECT_EQ(r.pips[0].pal->spec, Appearance::standard().paletteSpec(codex));
    EXPECT_EQ(r.pips[2].pal.get(), &PaletteSet::standard());
}

TEST(HubStripResolution, PipSeedIsTheFNVHashOfTheId) {
    EXPECT_FLOAT_EQ(HubStripRenderer::pipSeed(""), 3.072f);
    for (const char* id : {"a", "session-1", "3f2c"}) {
        float seed = HubStripRenderer::pipSeed(id);
        EXPECT_GE(seed, 0.3f);
        EXPECT_LE(seed, 8.8f);
    }
}

TEST(HubStripResolution, UrgentStateAndCounts) {
    struct Case {
        std::map<SessionActivity, int64_t> counts;
        OrbState urgent;
        int64_t waiting, working, errors, done;
    };
    using A = SessionActivity;
    const Case cases[] = {
        {{{A::done, 2}}, OrbState::done, 0, 0, 0, 2},
        {{}, OrbState::idle, 0, 0, 0, 0},
        {{{A::waitingQuestion, 1}, {A::error, 3}}, OrbState::permission, 1, 0, 3, 0},
        {{{A::error, 1}, {A::thinking, 2}}, OrbState::error, 0, 2, 1, 0},
        {{{A::starting, 1}, {A::tool, 1}, {A::streaming, 1}, {A::compacting, 1}, {A::idle, 4}}, OrbState::thinking, 0,
         4, 0, 0},
    };
    HubStripRenderer renderer;
    for (const Case& c : cases) {
        auto [urgent, study, text, lead] = renderer.resolveText(summaryWith(c.counts), {}, Appearance::standard());
        EXPECT_EQ(urgent, c.urgent);
        EXPECT_EQ(text.waiting, c.waiting);
        EXPECT_EQ(text.working, c.working);
        EXPECT_EQ(text.errors, c.errors);
        EXPECT_EQ(text.done, c.done);
        EXPECT_EQ(lead.get(), &PaletteSet::standard());
    }
}

TEST(HubStripResolution, AgentsSortBuiltInsFirstAndDropZeroCounts) {
    HubSummary summary = summaryWith({});
    summary.agentCounts = {{AgentKind{"org.zeta"}, 1}, {AgentKind{"org.alpha"}, 2}, {codex, 3},
                           {AgentKind::claudeCode, 4}, {AgentKind{"zcode"}, 0}};
    HubStripRenderer renderer;
    auto text = std::get<2>(renderer.resolveText(summary, {}, Appearance::standard()));
    std::vector<std::string> order;
    for (const auto& a : text.agents) order.push_back(a.agent.rawValue);
    EXPECT_EQ(order, (std::vector<std::string>{"claude-code", "codex", "org.alpha", "org.zeta"}));
    EXPECT_EQ(text.agents[1].ink, PaletteSet(Appearance::standard().paletteSpec(codex)).accent(OrbState::thinking));
    EXPECT_FALSE(HubStripRenderer::agentOrder(codex, codex));
}

TEST(HubStripResolution, StudyChoiceAndPhoneControls) {
    HubSummary summary = summaryWith({{SessionActivity::thinking, 1}});
    std::vector<KeyContent> keys(9, KeyContent::empty());
    HubStripRenderer renderer;
    EXPECT_TRUE(renderer.resolve(summary, keys, Appearance::standard()).study);
    renderer.legacyHubLayout = true;
    EXPECT_FALSE(renderer.resolve(summary, keys, Appearance::standard()).study);

    HubDesignStudy sketch;
    sketch.direction = HubDesignStudy::Direction::spectrum;
    renderer.hubDesignStudy = sketch;
    renderer.phoneControls = HubPhoneControls{true, false, true};
    auto r = renderer.resolve(summary, keys, Appearance::standard());
    ASSERT_TRUE(r.study);
    EXPECT_EQ(r.study->direction, HubDesignStudy::Direction::spectrum);
    EXPECT_EQ(r.study->phoneControls, renderer.phoneControls);
    EXPECT_TRUE(r.pips.empty());  // a study that is not in production drops the pips

    sketch.production = true;
    renderer.hubDesignStudy = sketch;
    EXPECT_EQ(renderer.resolve(summary, keys, Appearance::standard()).pips.size(), 8u);
}

TEST(HubStripResolution, WaitingNameIsTheFirstWaitingKeyElseTheSummarys) {
    std::vector<SessionSnapshot> sessions{session("a", 0, SessionActivity::thinking),
                                          session("b", 1, SessionActivity::waitingQuestion),
                                          session("c", 2, SessionActivity::waitingPermission)};
    HubSummary summary = HubSummary::build(sessions, 0, "");
    summary.firstWaitingName = "elsewhere";
    HubStripRenderer renderer;
    EXPECT_EQ(renderer.resolve(summary, pageOf(sessions), Appearance::standard()).text.firstWaitingName, "title b");
    std::vector<KeyContent> none(9, KeyContent::empty());
    EXPECT_EQ(renderer.resolve(summary, none, Appearance::standard()).text.firstWaitingName, "elsewhere");
}

TEST(HubStripResolution, PaletteCacheIsBounded) {
    HubStripRenderer renderer;
    Appearance appearance = Appearance::standard();
    for (int i = 0; i < 100; ++i) {
        AdapterPaletteSpec spec = AdapterPaletteSpec::claudeCode;
        spec.baseHue = i;
        appearance.agentPalettes[codex] = spec;
        EXPECT_EQ(renderer.paletteSet(codex, appearance)->spec, spec);
    }
    EXPECT_EQ(renderer.paletteCount(), HubStripRenderer::paletteCapacity);
}

}  // namespace
}  // namespace vazadar
