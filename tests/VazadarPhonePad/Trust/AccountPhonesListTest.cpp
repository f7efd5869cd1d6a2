// The account phone list: fetching, the cache file, the owner binding, the trust window and
// the scheduled refresh.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "tests/VazadarPhonePad/Trust/AccountPhonesHarness.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Events = std::vector<std::string>;

const std::string ownerA = "acct-a/install";
const std::string ownerB = "acct-b/install";

class AccountPhonesListTest : public ::testing::Test, protected AccountPhonesHarness {
protected:
    const std::vector<AccountPhone> list{accountPhone("p1", 'a', "Ana"), accountPhone("p2", 'b', "Bo")};

    // A cached list of `owner`, fetched an hour ago.
    void writeCachedList(std::optional<std::string> owner) {
        writeList(AccountPhonesSaved{list, wall.now().addingTimeInterval(-3600), wall.now().addingTimeInterval(-3600),
                                     std::move(owner), 1});
    }
};

TEST_F(AccountPhonesListTest, AFetchedListIsCachedForItsOwnerAndReadBackAfterARestart) {
    {
        auto phones = make();
        phones->setOwner(ownerA);
        log.take();
        const auto result = fetchList(*phones, list, wall.now().addingTimeInterval(-5));
        EXPECT_TRUE(result.is<AccountPhonesFetch::Phones>());
        EXPECT_EQ(phones->phones(), list);
        EXPECT_EQ(log.take(), Events{"change"});
    }
    const auto saved = savedList();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->phones, list);
    EXPECT_EQ(saved->owner, ownerA);
    EXPECT_EQ(saved->gate, 1);
    EXPECT_EQ(saved->fetchedAt, wall.now().addingTimeInterval(-5));
    EXPECT_EQ(saved->fetchedWall, wall.now());
    EXPECT_EQ(permissionsOf(file), 0600u);
    EXPECT_EQ(permissionsOf(folder), 0700u);
    // Optional texts are left out, not written as null.
    EXPECT_EQ(readFile(file).find("lastSeenAt"), std::string::npos);

    auto restarted = make();
    restarted->setOwner(ownerA);
    EXPECT_EQ(restarted->phones(), list);
    EXPECT_EQ(restarted->phone("p2"), list[1]);
    EXPECT_EQ(restarted->fetchedAt(), wall.now().addingTimeInterval(-5));
    EXPECT_FALSE(restarted->isExpired());
}

TEST_F(AccountPhonesListTest, OnlyTheOwnersListAnswers) {
    writeCachedList(ownerA);
    {
        // Before any owner is set only a list without an owner would answer.
        auto inspector = make(true);
        EXPECT_TRUE(inspector->phones().empty());
        inspector->setOwner(ownerB);
        EXPECT_TRUE(inspector->phones().empty());
        EXPECT_FALSE(inspector->fetchedAt());
        EXPECT_FALSE(inspector->isExpired());
        EXPECT_FALSE(inspector->trustedUntil());
        // Read-only: the other owner's list stays, in memory and on disk.
        inspector->setOwner(ownerA);
        EXPECT_EQ(inspector->phones(), list);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(log.take().empty());
    }
    auto phones = make();
    phones->setOwner(ownerB);
    EXPECT_FALSE(fs::exists(file));
    phones->setOwner(ownerA);
    EXPECT_TRUE(phones->phones().empty());

    writeList(AccountPhonesSaved{list, wall.now(), std::nullopt, std::nullopt, 1});
    EXPECT_EQ(make()->phones(), list);
}

TEST_F(AccountPhonesListTest, AnUnusableCacheIsNoCacheAndIsLeftUntilTheNextFetch) {
    TempFolder elsewhere{"vz-trust-link"};
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases{
        {"not JSON", [&] { writeFile(file, "{\"phones\": [", fs::perms(0600)); }},
        {"a key missing", [&] { writeFile(file, "{\"phones\":[],\"owner\":\"acct-a/install\"}", fs::perms(0600)); }},
        {"a bad key", [&] {
             writeFile(file,
                       "{\"fetchedAt\":1,\"owner\":\"acct-a/install\",\"phones\":[{\"id\":\"p\",\"label\":\"l\","
                       "\"platform\":\"ios\",\"publicKey\":\"not base64!\",\"appVersion\":\"1\"}]}",
                       fs::perms(0600));
         }},
        {"a link to a good list", [&] {
             ASSERT_TRUE(writePrivateDocument(AccountPhonesSaved{list, wall.now(), wall.now(), ownerA, 1},
                                              elsewhere / "list.json"));
             fs::create_directories(folder);
             fs::create_symlink(elsewhere / "list.json", file);
         }},
    };
    const std::vector<AccountPhone> fetched{accountPhone("p9", 'z')};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        c.prepare();
        const bool link = fs::is_symlink(file);
        const std::string before = readFile(file);
        auto phones = make();
        phones->setOwner(ownerA);
        EXPECT_TRUE(phones->phones().empty());
        EXPECT_FALSE(phones->isExpired());
        EXPECT_EQ(readFile(file), before);
        fetchList(*phones, fetched);
        EXPECT_EQ(phones->phones(), fetched);
        if (link) {
            // Never written through: the list stays in memory only.
            EXPECT_TRUE(fs::is_symlink(file));
            EXPECT_EQ(readFile(elsewhere / "list.json"), before);
        } else {
            ASSERT_TRUE(savedList());
            EXPECT_EQ(savedList()->phones, fetched);
        }
    }
}

struct WindowCase {
    const char* name;
    double serverOffset;  // the service's clock against the wall clock at the fetch
    double wallMove;
    double uptimeMove;
    std::optional<double> until;  // against the wall clock at the fetch
    bool expired;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class TrustWindowCases : public ::testing::TestWithParam<WindowCase>, protected AccountPhonesHarness {};

TEST_P(TrustWindowCases, BoundsTheListOnTheMonotonicClock) {
    const auto& c = GetParam();
    auto phones = make();
    phones->setOwner(ownerA);
    const Date fetchedWall = wall.now();
    fetchList(*phones, {accountPhone("p1", 'a')}, fetchedWall.addingTimeInterval(c.serverOffset));
    wall.advance(c.wallMove);
    uptime.advance(c.uptimeMove);
    const auto until = phones->trustedUntil();
    ASSERT_EQ(until.has_value(), c.until.has_value());
    if (until) {
        EXPECT_NEAR(until->timeIntervalSince(fetchedWall), *c.until, 1e-6);
    }
    EXPECT_EQ(phones->isExpired(), c.expired);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, TrustWindowCases,
    ::testing::Values(WindowCase{"Fresh", 0, 0, 0, 7 * day, false},
                      WindowCase{"SixDaysOn", 0, 6 * day, 6 * day, 7 * day, false},
                      WindowCase{"SevenDaysOn", 0, 7 * day, 7 * day, 7 * day, true},
                      WindowCase{"ServiceClockAhead", 2 * day, 0, 0, 7 * day, false},
                      WindowCase{"ServiceClockEightDaysBehind", -8 * day, 0, 0, -1 * day, true},
                      WindowCase{"WallMovedForward", 0, 3 * day, 0, 7 * day, false},
                      WindowCase{"WallMovedPastTheWindow", 0, 8 * day, 1 * day, 7 * day, true},
                      WindowCase{"WallSetBackWithinAllowance", 0, -299, 0, 7 * day - 299, false},
                      WindowCase{"WallSetBackBeyondAllowance", 0, -301, 0, std::nullopt, true},
                      WindowCase{"UptimeRanWhileWallStood", 0, 0, 7 * day, 0, true}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(AccountPhonesListTest, ACacheOlderThanSevenDaysLoadsExpired) {
    writeList(AccountPhonesSaved{list, wall.now().addingTimeInterval(-8 * day), wall.now().addingTimeInterval(-8 * day),
                                 ownerA, 1});
    auto phones = make();
    phones->setOwner(ownerA);
    EXPECT_EQ(phones->phones(), list);
    ASSERT_TRUE(phones->trustedUntil());
    EXPECT_LT(*phones->trustedUntil(), wall.now());
    EXPECT_TRUE(phones->isExpired());
}

TEST_F(AccountPhonesListTest, AFetchThatOutlivesItsOwnerIsThrownAway) {
    auto phones = make();
    phones->setOwner(ownerA);
    std::optional<AccountPhonesFetch> result;
    phones->refresh([&](AccountPhonesFetch answer) { result = std::move(answer); });
    ASSERT_TRUE(fetch.waitForHeld());
    phones->setOwner(ownerB);
    log.take();
    ASSERT_TRUE(fetch.answer(AccountPhonesFetch::phones(list, wall.now())));
    EXPECT_EQ(result, AccountPhonesFetch::unavailable());
    EXPECT_TRUE(phones->phones().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.take().empty());
}

TEST_F(AccountPhonesListTest, ASecondRefreshWhileOneRunsDoesNotFetch) {
    auto phones = make();
    phones->setOwner(ownerA);
    phones->refresh(ServiceResultCompletion<AccountPhonesFetch>{});
    ASSERT_TRUE(fetch.waitForHeld());
    std::optional<AccountPhonesFetch> second;
    phones->refresh([&](AccountPhonesFetch answer) { second = std::move(answer); });
    EXPECT_EQ(second, AccountPhonesFetch::unavailable());
    EXPECT_EQ(fetch.calls(), 1);
    ASSERT_TRUE(fetch.answer(AccountPhonesFetch::phones(list, wall.now())));
    EXPECT_EQ(phones->phones(), list);
}

TEST_F(AccountPhonesListTest, UnauthorizedDropsTheListThenReportsTheSignOut) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, list);
    ASSERT_TRUE(fs::exists(file));
    log.take();
    fetch.script(AccountPhonesFetch::unauthorized());
    EXPECT_EQ(refreshNow(*phones), AccountPhonesFetch::unauthorized());
    EXPECT_EQ(log.take(), (Events{"change", "signedOut"}));
    EXPECT_TRUE(phones->phones().empty());
    EXPECT_FALSE(phones->trustedUntil());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AccountPhonesListTest, AnUnavailableServiceKeepsTheListAndItsWindow) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, list);
    const auto until = phones->trustedUntil();
    log.take();
    wall.advance(day);
    uptime.advance(day);
    fetch.script(AccountPhonesFetch::unavailable());
    EXPECT_EQ(refreshNow(*phones), AccountPhonesFetch::unavailable());
    EXPECT_EQ(log.take(), Events{"change"});
    EXPECT_EQ(phones->phones(), list);
    EXPECT_EQ(phones->trustedUntil(), until);
}

TEST_F(AccountPhonesListTest, RemovingAPhoneChangesTheListOnlyWhenItWasThere) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, list);
    log.take();
    phones->removePhone("nobody");
    EXPECT_TRUE(log.take().empty());
    phones->removePhone("p1");
    EXPECT_EQ(log.take(), Events{"change"});
    EXPECT_EQ(phones->phones(), std::vector<AccountPhone>{list[1]});
    EXPECT_EQ(savedList()->phones, std::vector<AccountPhone>{list[1]});
}

TEST_F(AccountPhonesListTest, ClearDropsTheListAndDeletesTheFileWhenAsked) {
    for (bool deleteFile : {false, true}) {
        SCOPED_TRACE(deleteFile);
        auto phones = make();
        phones->setOwner(ownerA);
        fetchList(*phones, list);
        log.take();
        phones->clear(deleteFile);
        EXPECT_EQ(log.take(), Events{"change"});
        EXPECT_TRUE(phones->phones().empty());
        EXPECT_FALSE(phones->trustedUntil());
        EXPECT_EQ(fs::exists(file), !deleteFile);
    }
}

TEST_F(AccountPhonesListTest, AReadOnlyListNeverFetchesWritesOrSchedules) {
    writeCachedList(ownerA);
    const std::string before = readFile(file);
    auto phones = make(true);
    phones->setOwner(ownerA);
    phones->setOwner(ownerB);
    EXPECT_EQ(refreshNow(*phones), AccountPhonesFetch::unavailable());
    phones->startScheduler();
    EXPECT_FALSE(phones->isScheduling());
    phones->clear(true);
    phones->removePhone("p1");
    EXPECT_EQ(fetch.calls(), 0);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(directoryEntries(folder), std::vector<std::string>{"account-phones.json"});
}

TEST_F(AccountPhonesListTest, TheSchedulerFetchesAtOnceThenAfterEveryInterval) {
    auto phones = make();
    phones->setOwner(ownerA);
    phones->startScheduler();
    EXPECT_TRUE(phones->isScheduling());
    ASSERT_TRUE(fetch.waitForHeld());
    ASSERT_TRUE(fetch.answer(AccountPhonesFetch::phones(list, wall.now(), 120)));
    ASSERT_TRUE(sleep.waitForWaits(1));
    EXPECT_EQ(sleep.wait(0).seconds, 120);
    // No backoff of its own: after unauthorized and unavailable it waits the same interval.
    sleep.wait(0).wake();
    ASSERT_TRUE(fetch.waitForCalls(2));
    ASSERT_TRUE(fetch.answer(AccountPhonesFetch::unauthorized()));
    ASSERT_TRUE(sleep.waitForWaits(2));
    EXPECT_EQ(sleep.wait(1).seconds, 120);
    sleep.wait(1).wake();
    ASSERT_TRUE(fetch.waitForCalls(3));
    ASSERT_TRUE(fetch.answer(AccountPhonesFetch::unavailable()));
    ASSERT_TRUE(sleep.waitForWaits(3));

    phones->stopScheduler();
    EXPECT_FALSE(phones->isScheduling());
    EXPECT_TRUE(sleep.wait(2).cancelled->load());
    EXPECT_FALSE(sleep.wait(1).cancelled->load());
    sleep.wait(2).wake();
    AccountPhonesTestAccess::syncTasks(*phones);
    EXPECT_EQ(fetch.calls(), 3);
}

TEST_F(AccountPhonesListTest, DestroyingTheListEndsItsScheduler) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetch.script(AccountPhonesFetch::unavailable());
    phones->startScheduler();
    ASSERT_TRUE(sleep.waitForWaits(1));
    AccountPhonesTestAccess::syncTasks(*phones);
    phones.reset();
    EXPECT_TRUE(sleep.wait(0).cancelled->load());
    sleep.wait(0).wake();
    EXPECT_EQ(fetch.calls(), 1);
}

struct IntervalCase {
    const char* name;
    std::optional<double> refreshAfter;
    double interval;
};

void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }

class RefreshIntervalCases : public ::testing::TestWithParam<IntervalCase>, protected AccountPhonesHarness {};

TEST_P(RefreshIntervalCases, TheServiceSetsTheNextWaitWithinBounds) {
    const auto& c = GetParam();
    auto phones = make();
    phones->setOwner(ownerA);
    fetch.script(AccountPhonesFetch::phones({}, wall.now(), c.refreshAfter));
    fetch.script(AccountPhonesFetch::phones({}, wall.now()));
    phones->startScheduler();
    ASSERT_TRUE(sleep.waitForWaits(1));
    EXPECT_EQ(sleep.wait(0).seconds, c.interval);
    // A later answer without a wish keeps the interval.
    sleep.wait(0).wake();
    ASSERT_TRUE(sleep.waitForWaits(2));
    EXPECT_EQ(sleep.wait(1).seconds, c.interval);
    phones->stopScheduler();
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, RefreshIntervalCases,
    ::testing::Values(IntervalCase{"Absent", std::nullopt, 300}, IntervalCase{"Five", 5, 60},
                      IntervalCase{"Negative", -10, 60}, IntervalCase{"TenMinutes", 600, 600},
                      IntervalCase{"ADay", 86400, 3600},
                      IntervalCase{"Infinite", std::numeric_limits<double>::infinity(), 3600},
                      IntervalCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 300}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vazadar
