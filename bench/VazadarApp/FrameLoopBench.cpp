// One frame loop tick in drive mode over the real renderer and the simulated keypad, with no
// changed key and with all nine keys changed; the layout identity of a question in focus; the
// keypad composite.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoop.hpp"
#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"
#include "Vazadar/VazadarApp/Sessions/PadSessionFeed.hpp"
#include "VazadarDevice/Keypad/KeypadDevice.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarDevice/Transport/HIDRawTransport.hpp"
#include "VazadarDevice/Transport/SimHIDSource.hpp"
#include "VazadarDevice/Transport/SimUSBReenumerator.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/StoppedTracker.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

SessionSnapshot questionSession() {
    auto s = testing::session("q:1|x", 0, SessionActivity::waitingQuestion);
    PendingQuestionInfo info;
    info.requestID = "req/1";
    info.digest = "digest";
    QuestionSpec spec;
    spec.text = "Which database should the migration target: \"main\" or the replica (read-only)?";
    spec.header = "Target";
    spec.options = {QuestionOption{"main", "The primary"}, QuestionOption{"replica", "Read-only copy"},
                    QuestionOption{"both", ""}};
    info.questions = {spec};
    s.pendingQuestion = info;
    return s;
}

// A loop driving the simulated keypad; ticks are run by hand on the frame queue.
struct LoopRig {
    testing::TempFolder home;
    std::shared_ptr<KeypadSim> sim = std::make_shared<KeypadSim>();
    std::shared_ptr<SimHIDSource> source = std::make_shared<SimHIDSource>(sim);
    std::shared_ptr<KeypadDevice> device;
    std::shared_ptr<SessionTracker> tracker;
    std::shared_ptr<PadSessionFeed> feed;
    std::shared_ptr<FrostedKeypadRenderer> renderer;
    std::shared_ptr<FrameLoop> loop;
    Date now{800000000};

    LoopRig() {
        KeypadDevice::Parts parts;
        parts.transport = std::make_shared<HIDRawTransport>(source, nullptr);
        parts.timing.connectionSettleInterval = 0;
        parts.timing.initialProbeInterval = 0;
        parts.usbRecovery = std::make_shared<SimUSBReenumerator>(source);
        parts.systemLog = [](const std::string&) {};
        device = KeypadDevice::create(std::move(parts));
        device->start();
        device->seize();
        while (!device->state().isSeized()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        tracker = testing::stoppedTracker(home, "bench.vazadar");
        feed = std::make_shared<PadSessionFeed>(tracker);
        std::vector<SessionSnapshot> sessions;
        for (int i = 0; i < 8; ++i)
            sessions.push_back(testing::session("s" + std::to_string(i), i,
                                                i % 2 ? SessionActivity::thinking : SessionActivity::idle));
        feed->setDemoSessions(sessions);
        renderer = KeypadRendererFactory::make(Appearance::standard());

        FrameLoopScheduling scheduling;
        scheduling.now = [this] { return now; };
        scheduling.start = [](SerialQueue&, double, std::function<void()>) { return FrameLoopScheduling::Cancel([] {}); };
        loop = FrameLoop::create(device, renderer, feed, scheduling, "bench.vazadar");
        loop->setMode(FrameLoopMode::drive);
        tick();
    }
    ~LoopRig() {
        loop->stop();
        loop.reset();
        tracker->stop();
        device->stop();
    }
    void tick() {
        loop->queue().sync([this] { loop->tick(now); });
    }
};

void BM_TickNoChangedKey(benchmark::State& state) {
    LoopRig rig;
    const auto submissions = rig.loop->workCounts().submissions;
    for (auto _ : state) rig.tick();
    if (rig.loop->workCounts().submissions != submissions) state.SkipWithError("a key was submitted");
    // The renderer's share of a tick.
    state.counters["renderP50_us"] = rig.loop->metrics().renderP50.value_or(0) * 1e6;
}
BENCHMARK(BM_TickNoChangedKey)->Unit(benchmark::kMicrosecond);

void BM_TickNineChangedKeys(benchmark::State& state) {
    LoopRig rig;
    const auto submissions = rig.loop->workCounts().submissions;
    for (auto _ : state) {
        rig.renderer->invalidateAll();
        rig.tick();
    }
    if (rig.loop->workCounts().submissions - submissions != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("not every tick submitted");
    state.counters["renderP50_us"] = rig.loop->metrics().renderP50.value_or(0) * 1e6;
}
BENCHMARK(BM_TickNineChangedKeys)->Unit(benchmark::kMillisecond);

void BM_FocusLayoutIdentity(benchmark::State& state) {
    const auto session = questionSession();
    std::vector<SessionSnapshot> sessions{session};
    QuestionViewState view(session.uid(), *session.pendingQuestion, Date{1});
    auto plan = PadLayoutPlanner::plan(sessions, 0, PadMode::focus(session.uid()), "HID", std::nullopt, view);
    std::optional<TopicPresentation> topics;
    for (auto _ : state) benchmark::DoNotOptimize(padLayoutIdentity(plan.layout, topics));
}
BENCHMARK(BM_FocusLayoutIdentity);

void BM_KeypadComposite(benchmark::State& state) {
    std::vector<PadImageRef> keys;
    for (int k = 0; k < 9; ++k) {
        std::vector<uint8_t> rgb(118 * 118 * 3, static_cast<uint8_t>(20 * k));
        keys.push_back(PadImage::fromRGB(rgb, 118, 118));
    }
    for (auto _ : state) benchmark::DoNotOptimize(keypadCompositeImage(keys));
}
BENCHMARK(BM_KeypadComposite)->Unit(benchmark::kMicrosecond);

}  // namespace
