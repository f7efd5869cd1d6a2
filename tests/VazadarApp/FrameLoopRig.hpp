#pragma once
// A frame loop over real parts: a keypad device over the simulated keypad, the frosted
// renderer, and a stopped tracker under a pad session feed whose demo sessions the test sets.
#include <memory>

#include "tests/VazadarApp/FrameLoopTestSupport.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"

namespace vazadar::testing {

class FrameLoopRig {
public:
    // What the loop renders with, made from the frosted renderer.
    using RendererWrap = std::function<std::shared_ptr<KeypadRendering>(std::shared_ptr<FrostedKeypadRenderer>)>;

    explicit FrameLoopRig(FrameLoop::Workers workers = {}, FrameWriter::Config config = test::simConfig(),
                          RendererWrap wrap = nullptr) {
        sim = std::make_unique<test::SimDevice>(KeypadSim::Options{}, true, test::fastTiming(), config);
        tracker = stoppedTracker(home);
        feed = std::make_shared<PadSessionFeed>(tracker);
        feed->setDemoSessions(std::vector<SessionSnapshot>{});
        renderer = KeypadRendererFactory::make(Appearance::standard());
        std::shared_ptr<KeypadRendering> rendering = renderer;
        if (wrap) rendering = wrap(renderer);
        loop = FrameLoop::create(sim->device, rendering, feed, clock.scheduling(), "test.vazadar", std::move(workers));
        loop->setCallbacks(recorder.callbacks());
    }
    ~FrameLoopRig() {
        loop->stop();
        loop.reset();
        tracker->stop();
    }

    void setSessions(std::vector<SessionSnapshot> sessions) { feed->setDemoSessions(std::move(sessions)); }
    // Sets the mode and waits until the loop's timer runs with it.
    void start(FrameLoop::Mode mode) {
        loop->setMode(mode);
        FrameLoopTestAccess::sync(*loop);
    }
    void step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) ASSERT_TRUE(clock.step());
    }
    // The simulated keypad's committed JPEGs.
    std::array<std::vector<uint8_t>, 9> shown() {
        std::array<std::vector<uint8_t>, 9> keys;
        auto sims = sim->sim->shown();
        for (size_t i = 0; i < 9; ++i) keys[i] = sims[i].jpeg;
        return keys;
    }

    TempFolder home;
    SteppedScheduling clock;
    LoopRecorder recorder;
    std::unique_ptr<test::SimDevice> sim;
    std::shared_ptr<SessionTracker> tracker;
    std::shared_ptr<PadSessionFeed> feed;
    std::shared_ptr<FrostedKeypadRenderer> renderer;
    std::shared_ptr<FrameLoop> loop;
};

}  // namespace vazadar::testing
