// Hub strip and split view costs: an uncached strip frame at the phone preview size and at a
// large size, the focus strip, a long prose request card at rest and scrolled, and a split
// header with a character. Each must
// stay well inside a 33 ms frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "VazadarRender/Split/SplitFocusRenderer.hpp"

namespace {

using namespace vazadar;

SessionSnapshot session(std::string id, int64_t slot, SessionActivity activity, AgentKind agent) {
    SessionSnapshot s;
    s.id = std::move(id);
    s.agent = std::move(agent);
    s.host = "local";
    s.title = std::string("session ").append(s.id);
    s.activity = activity;
    s.slot = slot;
    return s;
}

std::vector<SessionSnapshot> busyPage() {
    const SessionActivity states[] = {SessionActivity::thinking, SessionActivity::tool, SessionActivity::waitingPermission,
                                      SessionActivity::streaming, SessionActivity::done, SessionActivity::idle};
    std::vector<SessionSnapshot> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(session(std::string("s").append(std::to_string(i)), i, states[i], i % 2 ? AgentKind{"codex"} : AgentKind::claudeCode));
    return out;
}

PadLayout layoutOf(const std::vector<SessionSnapshot>& sessions) {
    std::vector<KeyContent> keys;
    for (const auto& s : sessions) keys.push_back(KeyContent::session(s));
    while (keys.size() < 8) keys.push_back(KeyContent::empty());
    keys.push_back(KeyContent::hub(HubSummary::build(sessions, 0, "")));
    return PadLayout(std::move(keys), PadMode::grid());
}

// Every iteration is a new frame index, so nothing comes from the image cache.
void stripFrame(benchmark::State& state, int64_t width, int64_t height) {
    HubStripRenderer renderer;
    renderer.phoneControls = HubPhoneControls{false, true, true};
    const PadLayout layout = layoutOf(busyPage());
    double t = 800000000;
    for (auto _ : state) {
        t += 1.0 / 30;
        auto frame = renderer.frame(layout, KeypadTheme::frosted, Appearance::standard(), t, width, height, false,
                                    std::nullopt);
        benchmark::DoNotOptimize(frame.image);
    }
}

void BM_HubStripPhonePreview(benchmark::State& state) { stripFrame(state, 390, 75); }
BENCHMARK(BM_HubStripPhonePreview)->Unit(benchmark::kMillisecond);

void BM_HubStripLarge(benchmark::State& state) { stripFrame(state, 1400, 300); }
BENCHMARK(BM_HubStripLarge)->Unit(benchmark::kMillisecond);

// A new caption every iteration: the text layer and image are made afresh.
void BM_FocusStrip(benchmark::State& state) {
    HubStripRenderer renderer;
    const HubSummary summary = HubSummary::build(busyPage(), 0, "");
    int64_t n = 0;
    for (auto _ : state) {
        auto frame = renderer.focusFrame(summary, nullptr, "", Appearance::standard(), 700, 150,
                                         std::string("Caption ").append(std::to_string(++n)));
        benchmark::DoNotOptimize(frame.image);
    }
}
BENCHMARK(BM_FocusStrip)->Unit(benchmark::kMillisecond);

SplitRequestContent longProse() {
    SplitRequestContent c;
    c.bodyKind = SplitRequestContent::Body::prose;
    c.tag = "Plan";
    c.tail = "2m ago";
    for (int i = 0; i < 60; ++i) c.body += "Rewrite the parser so that errors carry their source position. ";
    c.meta = "claude · main";
    c.hint = "Approve on the keypad";
    c.agent = AgentKind::claudeCode;
    return c;
}

void BM_RequestCardLongProse(benchmark::State& state) {
    SplitFocusRenderer renderer;
    const SplitRequestContent c = longProse();
    const double scroll = static_cast<double>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(renderer.request(c, 680, 400, 2, scroll));
}
BENCHMARK(BM_RequestCardLongProse)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_HeaderWithCharacter(benchmark::State& state) {
    SplitFocusRenderer renderer;
    renderer.appearance.keypadTheme = KeypadTheme::neko;
    SplitHeaderContent c;
    c.title = "Parser rewrite";
    c.provider = "Claude Code";
    c.state = "Waiting";
    c.timer = "0:42";
    c.waiting = 2;
    c.agent = AgentKind::claudeCode;
    c.activity = SessionActivity::waitingPermission;
    c.uid = "claude-code/local/s1";
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        benchmark::DoNotOptimize(renderer.header(c, 680, 96, 2, nullptr, t, nullptr, std::nullopt));
    }
}
BENCHMARK(BM_HeaderWithCharacter)->Unit(benchmark::kMillisecond);

}  // namespace
