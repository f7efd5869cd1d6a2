#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"
#include "VazadarSessions/Tracker/TrackerHookIntake.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {
namespace {

// Bodies of a run that has ended are never applied, yet their backlog slots come free: the
// next run's bodies are taken and delivered after the stale ones drained.
TEST(TrackerHookIntake, BodiesOfAnotherRunAreDroppedAndFreeTheBacklog) {
    auto stateQueue = std::make_shared<SerialQueue>("test.intake.state");
    auto owner = std::make_shared<int>(0);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    auto firstParse = std::make_shared<std::atomic<bool>>(true);
    std::vector<std::string> applied;  // state queue
    TrackerHookIntake::Options options;
    options.parseLabel = "test.intake.parse";
    options.stateQueue = stateQueue;
    options.owner = owner;
    options.beforeParse = [open, firstParse] {
        if (firstParse->exchange(false)) open.wait();
    };
    options.generation = [] { return int64_t{2}; };
    options.apply = [&applied](TrackerHookIntake::Decoded result, Date) {
        applied.push_back(result ? result->sessionID : "undecodable");
    };
    TrackerHookIntake intake(std::move(options));
    auto appliedCount = [&] { return stateQueue->sync([&] { return applied.size(); }); };

    const auto body = ParsedHookBody::parse(R"({"session_id":"s1","hook_event_name":"Notification"})");
    for (int64_t i = 0; i < TrackerHookIntake::backlogLimit + 1; ++i)
        intake.receiveBody(AgentKind::claudeCode, "Notification", body, Date{}, 1);
    EXPECT_EQ(intake.counts().droppedEvents, 1);
    gate.set_value();

    // The marker passes the parse and state queues behind every stale body.
    HookEvent marker;
    marker.name = "Marker";
    marker.sessionID = "marker";
    marker.host = "remote";
    marker.agent = AgentKind::claudeCode;
    intake.receiveEvent(marker);
    ASSERT_TRUE(waitFor([&] { return appliedCount() == 1; }));

    intake.receiveBody(AgentKind::claudeCode, "Notification", body, Date{}, 2);
    intake.receiveBody(AgentKind::claudeCode, "Notification", ParsedHookBody::parse("[]"), Date{}, 2);
    ASSERT_TRUE(waitFor([&] { return appliedCount() == 3; }));
    stateQueue->sync([&] { EXPECT_EQ(applied, (std::vector<std::string>{"marker", "s1", "undecodable"})); });
    const auto counts = intake.counts();
    EXPECT_EQ(counts.hookRequests, TrackerHookIntake::backlogLimit + 3);
    EXPECT_EQ(counts.droppedEvents, 1);
    intake.stop();
}

}  // namespace
}  // namespace vazadar::testing
