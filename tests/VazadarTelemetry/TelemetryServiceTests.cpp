// The telemetry service on a run-loop main queue with a manual clock and timers fired by hand,
// uploading to a stand-in service on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarTelemetry/Aggregates/TelemetryDay.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "VazadarTelemetry/Service/Telemetry.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"
#include "VazadarTelemetry/Store/TelemetryStore.hpp"
#include "tests/VazadarTelemetry/ExitChild.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/VazadarTelemetry/TelemetryTestAccess.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Access = TelemetryTestAccess;
using testing::TempFolder;

TelemetryStandIn::Reply reply(unsigned status, std::string body = "",
                              std::vector<std::pair<std::string, std::string>> headers = {}, bool held = false) {
    return {status, std::move(body), std::move(headers), held};
}

class TelemetryServiceTest : public ::testing::Test {
protected:
    struct Timer {
        double seconds;
        std::function<void()> action;
    };

    Telemetry::Config config() {
        Telemetry::Config c;
        c.directory = directory_;
        c.defaults = defaults_;
        c.environment = testing::telemetryEnvironment();
        c.endpoint = service_.url();
        c.platformUUID = [] { return std::optional<std::string>("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"); };
        c.now = [this] { return clock_; };
        c.developerMode = [] { return false; };
        c.recordsExits = false;
        c.main = main_;
        c.schedule = [this](double seconds, std::function<void()> action) {
            timers_.push_back({seconds, std::move(action)});
        };
        return c;
    }

    std::shared_ptr<Telemetry> started(Telemetry::Config c) {
        auto telemetry = Telemetry::make(std::move(c));
        telemetry->start([] { return TelemetrySample::empty(TelemetrySettings::defaults()); });
        return telemetry;
    }
    std::shared_ptr<Telemetry> started() { return started(config()); }

    // Runs the main queue until `done`; the stand-in's thread does not wake the queue, so it
    // runs in short turns.
    bool runUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 1000; ++turn)
            if (main_->runUntil(done, 0.01)) return true;
        return false;
    }
    // Runs the main queue until the stand-in has read `count` requests and the run has ended.
    void settle(const Telemetry& telemetry, size_t count) {
        ASSERT_TRUE(runUntil([&] { return service_.count() >= count; })) << service_.count();
        ASSERT_TRUE(runUntil([&] { return !Access::sending(telemetry); }));
        main_->runPending();
    }
    // Fires the timers scheduled `seconds` after start, in order.
    void fire(double seconds) {
        auto due = timers_;
        for (auto& timer : due)
            if (timer.seconds == seconds) timer.action();
    }
    TelemetryFile stored() { return TelemetryStore(directory_).load(); }
    bool fileExists() { return fs::exists(directory_ / "telemetry.json"); }
    JSON bodyOf(size_t index) {
        auto json = parseJSON(service_.received().at(index).body);
        EXPECT_TRUE(json.has_value());
        return json.value_or(JSON());
    }
    void saveDays(std::vector<std::string> days, bool running = false) {
        TelemetryFile file;
        for (auto& day : days) file.days.emplace_back(day, testing::telemetryEnvironment());
        file.running = running;
        ASSERT_TRUE(TelemetryStore(directory_).save(file));
    }

    std::shared_ptr<RunLoopMainQueue> main_ = std::make_shared<RunLoopMainQueue>();
    TempFolder temp_{"telemetry"};
    fs::path directory_ = temp_.path() / "Vazadar";
    std::shared_ptr<PreferencesStore> defaults_ = std::make_shared<PreferencesStore>(temp_.path() / "preferences.json");
    TelemetryStandIn service_;
    // 2024-05-06 12:00 UTC.
    Date clock_ = Date::fromUnix(1714996800);
    std::vector<Timer> timers_;
};

TEST_F(TelemetryServiceTest, AFirstLaunchRecordsAStartAndSendsTodaysPartialDayAtOnce) {
    auto telemetry = started();
    EXPECT_TRUE(telemetry->isFirstLaunch());
    EXPECT_TRUE(telemetry->isActive());
    const auto file = stored();
    EXPECT_TRUE(file.running);
    ASSERT_EQ(file.days.size(), 1u);
    EXPECT_EQ(file.days[0].day, "2024-05-06");
    EXPECT_EQ(file.days[0].starts, 1);
    EXPECT_EQ(file.days[0].unclean, 0);
    // Sample, first upload and the hourly upload one hour after it.
    ASSERT_EQ(timers_.size(), 3u);
    EXPECT_EQ(timers_[0].seconds, 60);
    EXPECT_EQ(timers_[1].seconds, 60);
    EXPECT_EQ(timers_[2].seconds, 3660);

    settle(*telemetry, 1);
    auto body = bodyOf(0);
    EXPECT_EQ(body["partial"], true);
    EXPECT_EQ(body["day"], "2024-05-06");
    EXPECT_EQ(service_.received()[0].header("User-Agent"), "Vazadar/1.4.2");

    // An hour later the same body is not sent again; a changed one is.
    clock_ = clock_.addingTimeInterval(3600);
    fire(3660);
    telemetry->sendDue();
    main_->runPending();
    EXPECT_FALSE(Access::sending(*telemetry));
    EXPECT_EQ(service_.count(), 1u);
    telemetry->recordUIEvent(UICounter::popover);
    Access::setLastCurrentAttempt(*telemetry, std::nullopt);
    telemetry->sendDue();
    settle(*telemetry, 2);
    EXPECT_EQ(bodyOf(1)["ui"]["popover"], 1);
}

TEST_F(TelemetryServiceTest, ClosedDaysLeaveOnAcceptOrRejectAndStayOnRetry) {
    saveDays({"2024-05-03", "2024-05-04", "2024-05-05"});
    service_.script(reply(204));
    service_.script(reply(500));
    service_.script(reply(400));
    service_.script(reply(503));  // today's partial day
    auto telemetry = started();
    EXPECT_FALSE(telemetry->isFirstLaunch());
    EXPECT_EQ(telemetry->closedDays(), (std::vector<std::string>{"2024-05-03", "2024-05-04", "2024-05-05"}));
    fire(60);
    settle(*telemetry, 4);
    EXPECT_EQ(bodyOf(0)["day"], "2024-05-03");
    EXPECT_EQ(bodyOf(0)["partial"], false);
    EXPECT_EQ(bodyOf(3)["partial"], true);
    std::vector<std::string> left;
    for (const auto& day : stored().days) left.push_back(day.day);
    EXPECT_EQ(left, (std::vector<std::string>{"2024-05-04", "2024-05-06"}));
}

TEST_F(TelemetryServiceTest, AServerStopKeepsOnlyItsDateAndIsClampedToNinetyDays) {
    saveDays({"2024-05-04", "2024-05-05"});
    service_.script(reply(200, R"({"stop":365})"));
    auto telemetry = started();
    fire(60);
    settle(*telemetry, 1);
    EXPECT_FALSE(telemetry->isActive());
    const auto file = stored();
    EXPECT_TRUE(file.days.empty());
    EXPECT_FALSE(file.running);
    ASSERT_TRUE(file.stopUntil);
    EXPECT_EQ(*file.stopUntil, clock_.addingTimeInterval(90 * 86400.0));

    // Nothing is recorded while the stop holds; the next launch after it resumes.
    telemetry->recordApproval(true);
    EXPECT_TRUE(Access::file(*telemetry).days.empty());
    telemetry.reset();
    clock_ = clock_.addingTimeInterval(91 * 86400.0);
    auto later = started();
    EXPECT_TRUE(later->isActive());
    EXPECT_FALSE(stored().stopUntil);
}

TEST_F(TelemetryServiceTest, OptingOutDuringAnUploadDropsItsReplyAndSendsTheForgetRequestAfterIt) {
    saveDays({"2024-05-05"});
    service_.script(reply(204, "", {}, true));
    service_.script(reply(200));  // forget: only a 204 counts
    service_.script(reply(204));
    auto telemetry = started();
    fire(60);
    ASSERT_TRUE(runUntil([&] { return service_.count() == 1; }));

    defaults_->set(TelemetryDefaultsKey::disabled, true);
    telemetry->preferencesChanged();
    EXPECT_FALSE(fileExists()) << "local data go at once";
    EXPECT_TRUE(Access::sendAfterCurrent(*telemetry));
    service_.release();
    settle(*telemetry, 2);
    EXPECT_FALSE(fileExists()) << "the dropped reply saves nothing";
    auto forget = service_.received()[1].body;
    EXPECT_EQ(forget, R"({"forget":true,"mid":")" + bodyOf(0)["mid"].get<std::string>() + R"(","v":1})");
    EXPECT_TRUE(Access::forgetPending(*telemetry));
    EXPECT_FALSE(defaults_->boolean(TelemetryDefaultsKey::forgotten).value_or(false));

    telemetry->sendDue();
    settle(*telemetry, 3);
    EXPECT_FALSE(Access::forgetPending(*telemetry));
    EXPECT_TRUE(defaults_->boolean(TelemetryDefaultsKey::forgotten).value_or(false));
    // Forgotten: later runs send nothing.
    telemetry->sendDue();
    main_->runPending();
    EXPECT_EQ(service_.count(), 3u);

    // Opting back in starts no upload and writes the running marker.
    defaults_->set(TelemetryDefaultsKey::disabled, false);
    telemetry->preferencesChanged();
    main_->runPending();
    EXPECT_FALSE(defaults_->hasStoredValue(TelemetryDefaultsKey::forgotten));
    EXPECT_TRUE(stored().running);
    EXPECT_EQ(service_.count(), 3u);
}

TEST_F(TelemetryServiceTest, ShutdownMarksTheRunEndedAndGivesUpOnASlowReply) {
    auto telemetry = started();
    settle(*telemetry, 1);  // first launch
    Access::setLastCurrentAttempt(*telemetry, std::nullopt);
    telemetry->recordError(ErrorCounter::hookServer);
    service_.script(reply(204, "", {}, true));
    telemetry->shutdown();
    service_.release();
    const auto file = stored();
    EXPECT_FALSE(file.running);
    EXPECT_FALSE(file.lastPartialAt) << "a time-out counts as retry";
    EXPECT_EQ(file.days.back().errors.at("hookServer"), 1);
    EXPECT_EQ(service_.count(), 2u);

    // The next launch finds a clean end: one more start, nothing unclean.
    auto next = started();
    EXPECT_EQ(stored().days.back().starts, 2);
    EXPECT_EQ(stored().days.back().unclean, 0);
}

TEST_F(TelemetryServiceTest, AnUncleanEndKeepsThePreviousRunsCrash) {
    const auto ending = testing::runChild(directory_, {"begin", "settle", "segv"});
    ASSERT_EQ(ending.signal, SIGSEGV);
    saveDays({"2024-05-06"}, true);
    auto c = config();
    c.recordsExits = true;
    auto telemetry = started(std::move(c));
    const auto file = stored();
    EXPECT_EQ(file.days.back().starts, 1);
    EXPECT_EQ(file.days.back().unclean, 1);
    ASSERT_TRUE(file.exits && file.exits->size() == 1);
    EXPECT_EQ(file.exits->front().reason, "crash");
    EXPECT_EQ(file.exits->front().signal, "SIGSEGV");
    EXPECT_EQ(file.exits->front().day, "2024-05-06");
    // This run records its own end; exits waiting bring the early upload forward.
    EXPECT_TRUE(fs::exists(directory_ / "exit-record.bin"));
    ASSERT_EQ(timers_.size(), 4u);
    EXPECT_EQ(timers_[3].seconds, 5);

    service_.script(reply(204, "", {{"X-Vazadar-Exits", "stored"}}));
    fire(5);
    settle(*telemetry, 1);
    EXPECT_EQ(bodyOf(0)["exits"].size(), 1u);
    EXPECT_FALSE(stored().exits);
    telemetry->shutdown();
    ExitRecorder::end(directory_);
}

TEST_F(TelemetryServiceTest, ObservationsCountEachRequestAndWaitOnceAndSessionsOncePerDay) {
    auto telemetry = started();
    settle(*telemetry, 1);
    telemetry->observe({});
    auto waiting = testing::telemetrySession("s1", AgentKind::claudeCode, SessionActivity::waitingQuestion, "claude-opus-4", 2);
    auto asking = testing::telemetrySession("s2", AgentKind::codex, SessionActivity::waitingPermission);
    asking.pendingApproval = PendingApprovalInfo{};
    asking.pendingApproval->requestID = "r1";
    std::vector<SessionSnapshot> sessions{waiting, asking};
    for (int i = 0; i < 100; ++i) telemetry->observe(sessions);
    auto today = [&] { return Access::file(*telemetry).days.back(); };
    EXPECT_EQ(today().approvals.at("shown"), 1);
    EXPECT_EQ(today().approvals.at("questions"), 1);
    const auto once = today();

    // Gone for one observation and back: counted again; sessions stay counted for the day.
    telemetry->observe(std::vector<SessionSnapshot>{});
    telemetry->observe(sessions);
    EXPECT_EQ(today().approvals.at("shown"), 2);
    EXPECT_EQ(today().approvals.at("questions"), 2);
    EXPECT_EQ(today().agents, once.agents);

    // Inactive: nothing.
    const auto before = today();
    defaults_->set(TelemetryDefaultsKey::disabled, true);
    telemetry->observe(std::vector<SessionSnapshot>{});
    telemetry->observe(sessions);
    EXPECT_EQ(today(), before);
}

TEST_F(TelemetryServiceTest, TheEndpointOverrideIsHTTPSOrPlainHTTPToThisComputer) {
    auto c = config();
    c.endpoint.reset();
    c.testHost = true;
    auto telemetry = Telemetry::make(c);
    struct Case {
        std::optional<std::string> override;
        std::optional<std::string> endpoint;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"https://telemetry.example/api/t", "https://telemetry.example/api/t"},
        {"HTTPS://telemetry.example/api/t", "HTTPS://telemetry.example/api/t"},
        {"HTTP://127.0.0.1:9/api/t", "HTTP://127.0.0.1:9/api/t"},
        {"http://localhost/api/t", "http://localhost/api/t"},
        {"http://telemetry.example/api/t", std::nullopt},
        {"ftp://telemetry.example/api/t", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.override) defaults_->set(TelemetryDefaultsKey::endpoint, *c.override);
        else defaults_->remove(TelemetryDefaultsKey::endpoint);
        EXPECT_EQ(telemetry->effectiveEndpoint(), c.endpoint) << c.override.value_or("(none)");
    }
    defaults_->remove(TelemetryDefaultsKey::endpoint);
    c.endpoint = "https://configured.example/api/t";
    EXPECT_EQ(Telemetry::make(c)->effectiveEndpoint(), "https://configured.example/api/t");
    defaults_->set(TelemetryDefaultsKey::endpoint, "ftp://x/api/t");
    EXPECT_EQ(Telemetry::make(c)->effectiveEndpoint(), "https://configured.example/api/t");
}

}  // namespace
}  // namespace vazadar
