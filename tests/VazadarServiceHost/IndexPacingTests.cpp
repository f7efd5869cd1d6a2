// Index pacing: the driver's slices through the real runtime with a power source and a
// scheduler the test controls, the throttle's read window on a manual clock, and the power
// readings from a sysfs tree in a temp folder.
#include "VazadarServiceHost/Index/IndexDriver.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "VazadarPlatform/System/PowerReadings.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

constexpr const char* indexCore = R"JS(
"use strict";
const ticks = [];
let answers = [];
globalThis.VazadarCore = {
  dispatch() { return null; },
  wake() { return null; },
  closeConnection() { return null; },
  drain() { return null; },
  service: {
    indexTick(workMs) {
      ticks.push(workMs);
      const answer = answers.length ? answers.shift() : { more: false };
      if (answer === "throw") throw new Error("index broken");
      return answer;
    },
  },
  answer(list) { answers = list; return null; },
  ticks() { return ticks.splice(0); },
};
)JS";

class FakePower final : public PowerStateSourcing {
public:
    bool isLowPowerModeEnabled() override { return lowPower; }
    ThermalState thermalState() override { return thermal; }
    bool isBatteryPowered() override { return battery; }
    std::atomic<bool> lowPower = false;
    std::atomic<ThermalState> thermal = ThermalState::nominal;
    std::atomic<bool> battery = false;
};

// Deferred steps wait here until the test runs them on the driver's queue.
class ManualScheduler {
public:
    IndexDriver::Scheduler scheduler() {
        return [this](SerialQueue& queue, double milliseconds, std::function<void()> work) {
            std::lock_guard lock(mutex_);
            queue_ = &queue;
            pending_.push_back({milliseconds, std::move(work)});
        };
    }
    std::vector<double> delays() {
        std::lock_guard lock(mutex_);
        std::vector<double> out;
        for (const auto& step : pending_) out.push_back(step.first);
        return out;
    }
    // Runs the oldest deferred step and waits for it.
    void runNext() {
        std::function<void()> work;
        SerialQueue* queue = nullptr;
        {
            std::lock_guard lock(mutex_);
            ASSERT_FALSE(pending_.empty());
            work = std::move(pending_.front().second);
            pending_.erase(pending_.begin());
            queue = queue_;
        }
        queue->async(std::move(work));
        queue->sync([] {});
    }

private:
    std::mutex mutex_;
    SerialQueue* queue_ = nullptr;
    std::vector<std::pair<double, std::function<void()>>> pending_;
};

class IndexDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::writeFile(temp / "vazadar-core.js", indexCore);
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
        ASSERT_TRUE(made) << CoreRuntime::describe(made.error());
        runtime = std::move(*made);
        driver = IndexDriver::create(runtime, {.power = power, .schedule = scheduler.scheduler(), .log = [this](const std::string& line) {
                                                   std::lock_guard lock(logMutex);
                                                   logLines.push_back(line);
                                               }});
    }
    void answers(const std::string& list) { ASSERT_TRUE(runtime->callSynchronized("answer", "[[" + list + "]]")); }
    std::string ticks() { return *runtime->callSynchronized("ticks", "[]"); }
    void kick() {
        driver->kick();
        driver->queue().sync([] {});
    }

    testing::TempFolder temp{"vzi"};
    std::shared_ptr<FakePower> power = std::make_shared<FakePower>();
    ManualScheduler scheduler;
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<IndexDriver> driver;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(IndexDriverTest, OneRunAtATimeWithTheThrottlesWorkAndYield) {
    answers(R"({"more":true},{"more":true},{"more":true})");
    for (int i = 0; i < 10; ++i) driver->kick();
    driver->queue().sync([] {});
    EXPECT_EQ(ticks(), "[20]");
    EXPECT_EQ(scheduler.delays(), std::vector<double>{60});
    // On battery the next slice works less and the one after waits longer.
    power->battery = true;
    scheduler.runNext();
    EXPECT_EQ(ticks(), "[10]");
    EXPECT_EQ(scheduler.delays(), std::vector<double>{90});
    // Thermal state fair does not pause.
    power->thermal = PowerStateSourcing::ThermalState::fair;
    scheduler.runNext();
    EXPECT_EQ(ticks(), "[10]");
    power->battery = false;
    scheduler.runNext();
    EXPECT_EQ(ticks(), "[20]");
    // Out of answers: {"more":false} ends the run, and the next kick starts one.
    EXPECT_TRUE(scheduler.delays().empty());
    kick();
    EXPECT_EQ(ticks(), "[20]");
}

TEST_F(IndexDriverTest, PausesRecheckEveryThirtySecondsAndResumeWithoutAKick) {
    for (auto pause : {0, 1, 2}) {
        SCOPED_TRACE(pause);
        power->lowPower = pause == 0;
        power->thermal = pause == 1   ? PowerStateSourcing::ThermalState::serious
                         : pause == 2 ? PowerStateSourcing::ThermalState::critical
                                      : PowerStateSourcing::ThermalState::nominal;
        kick();
        EXPECT_EQ(ticks(), "[]");
        EXPECT_EQ(scheduler.delays(), std::vector<double>{IndexDriver::pausedRecheckMs});
        // Kicks while paused change nothing: the run is still in progress.
        kick();
        scheduler.runNext();
        EXPECT_EQ(ticks(), "[]");
        EXPECT_EQ(scheduler.delays(), std::vector<double>{IndexDriver::pausedRecheckMs});
        power->lowPower = false;
        power->thermal = PowerStateSourcing::ThermalState::nominal;
        scheduler.runNext();
        EXPECT_EQ(ticks(), "[20]");
        EXPECT_TRUE(scheduler.delays().empty());
    }
}

TEST_F(IndexDriverTest, RepliesOtherThanMoreTrueAndFailuresEndTheRun) {
    for (const char* reply : {R"({"more":false})", "{}", "[]", R"({"more":"yes"})", "null", "\"throw\""}) {
        SCOPED_TRACE(reply);
        answers(reply);
        kick();
        EXPECT_EQ(ticks(), "[20]");
        EXPECT_TRUE(scheduler.delays().empty());
    }
    std::lock_guard lock(logMutex);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].starts_with("indexTick failed: ")) << logLines[0];
}

TEST(IndexThrottle, PauseReasonsSliceCyclesAndTheReadWindow) {
    auto power = std::make_shared<FakePower>();
    double now = 0;
    IndexThrottle throttle(IndexThrottle::defaultCapBytesPerSecond, power, [&] { return now; });
    EXPECT_EQ(throttle.sliceCycle(), (IndexThrottle::SliceCycle{20, 60}));
    throttle.setUserPaused(true);
    power->lowPower = true;
    power->thermal = PowerStateSourcing::ThermalState::serious;
    EXPECT_EQ(throttle.pauseReasons(),
              (std::vector<IndexPauseReason>{IndexPauseReason::user, IndexPauseReason::lowPower, IndexPauseReason::thermal}));
    EXPECT_FALSE(throttle.sliceCycle());
    EXPECT_EQ(rawValue(IndexPauseReason::lowPower), "low_power");

    const int64_t mib = 1024 * 1024;
    struct Step {
        double at;
        int64_t bytes;
        IndexThrottle::ReadAdmission expected;
    };
    const std::vector<Step> steps{
        {0, 3 * mib, {3 * mib, 0}},
        {200, 3 * mib, {1 * mib, 800}},  // until the first entry turns one second old
        {300, 0, {0, 0}},                // nothing asked, nothing appended
        {300, 1, {0, 700}},
        {1000, 3 * mib, {3 * mib, 0}},   // the entry of 0 is gone exactly at 1000
        {1100, 2 * mib, {0, 900}},       // full: the entry of 200 frees too little, the one of 1000 enough
    };
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(throttle.admitRead(step.bytes), step.expected) << step.at;
    }
    IndexThrottle closed(0, power, [&] { return now; });
    EXPECT_EQ(closed.admitRead(5), (IndexThrottle::ReadAdmission{0, 1000}));
}

TEST(PowerReadings, BatteriesProfilesAndThermalZonesFromSysfs) {
    testing::TempFolder sys{"vzsys"};
    auto put = [&](const fs::path& relative, const std::string& text) {
        fs::create_directories((sys / relative).parent_path());
        testing::writeFile(sys / relative, text + "\n");
    };
    EXPECT_EQ(PowerReadings::read(sys.path()), PowerReadings{});
    put("class/power_supply/BAT0/type", "Battery");
    put("class/power_supply/BAT0/status", "Discharging");
    put("class/power_supply/AC/type", "Mains");
    put("class/power_supply/AC/online", "1");
    put("firmware/acpi/platform_profile", "low-power");
    put("class/thermal/thermal_zone0/temp", "95000");
    put("class/thermal/thermal_zone0/trip_point_0_type", "passive");
    put("class/thermal/thermal_zone0/trip_point_0_temp", "90000");
    put("class/thermal/thermal_zone0/trip_point_1_type", "critical");
    put("class/thermal/thermal_zone0/trip_point_1_temp", "105000");
    // Mains online: not on battery even while the battery discharges.
    EXPECT_EQ(PowerReadings::read(sys.path()), (PowerReadings{false, true, PowerReadings::Thermal::serious}));
    put("class/power_supply/AC/online", "0");
    put("firmware/acpi/platform_profile", "balanced");
    put("class/thermal/thermal_zone0/temp", "105000");
    EXPECT_EQ(PowerReadings::read(sys.path()), (PowerReadings{true, false, PowerReadings::Thermal::critical}));
}

}  // namespace
}  // namespace vazadar
