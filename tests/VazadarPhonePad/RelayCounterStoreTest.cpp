#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayCounterStore.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::readFile;
using vazadar::testing::writeFile;
namespace fs = std::filesystem;

namespace {

const std::string routeA(16, '\xa1');
const std::string routeB(16, '\xb2');
const std::string keyA = RelayCoding::base64URLEncode(routeA);

std::string document(const std::string& routes) { return R"({"routes":{)" + routes + R"(},"version":1})"; }
std::string entry(const std::string& key, uint64_t last, uint64_t next) {
    return "\"" + key + R"(":{"lastRecvCtr":)" + std::to_string(last) + R"(,"nextSendCtr":)" + std::to_string(next) + "}";
}

}  // namespace

class RelayCounterStoreTest : public ::testing::Test {
protected:
    vazadar::testing::TempFolder temp{"relay-counters"};
    fs::path dir = temp / "Vazadar" / "PhonePad";
    fs::path file = dir / "relay.json";

    std::shared_ptr<RelayCounterStore> open() {
        auto store = RelayCounterStore::open(dir);
        EXPECT_TRUE(store) << store.error();
        return store ? *store : nullptr;
    }
};

TEST_F(RelayCounterStoreTest, ReadsCreateTheFolderAndLockButNoStore) {
    auto store = open();
    EXPECT_EQ(store->fileURL(), file);
    EXPECT_EQ(store->lockFileURL(), dir / ".relay.json.lock");
    // A route id of another length touches nothing.
    for (size_t length : {15u, 17u, 0u}) {
        EXPECT_EQ(store->reserveSendCounter(std::string(length, 'r')).error(), RelayCoreError::invalidFieldLength("route"));
        EXPECT_EQ(store->acceptReceiveCounter(1, std::string(length, 'r')).error(), RelayCoreError::invalidFieldLength("route"));
    }
    EXPECT_FALSE(fs::exists(temp / "Vazadar"));

    EXPECT_EQ(*store->nextSendCounter(routeA), 1u);
    EXPECT_EQ(*store->lastReceivedCounter(routeA), 0u);
    EXPECT_EQ(*store->routeCounters(routeA), (RelayRouteCounters{1, 0}));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(vazadar::testing::permissionsOf(dir), 0700u);
    EXPECT_EQ(vazadar::testing::permissionsOf(store->lockFileURL()), 0600u);

    // The first reservation hands out 1 and stores 2, in exactly this form.
    EXPECT_EQ(*store->reserveSendCounter(routeA), 1u);
    EXPECT_EQ(readFile(file), document(entry(keyA, 0, 2)));
    EXPECT_EQ(vazadar::testing::permissionsOf(file), 0600u);
    EXPECT_EQ(*store->reserveSendCounter(routeA), 2u);
    EXPECT_EQ(*store->reserveSendCounter(routeB), 1u);
    EXPECT_EQ(readFile(file), document(entry(keyA, 0, 3) + "," + entry(RelayCoding::base64URLEncode(routeB), 0, 2)));

    // Another store on the same file, as after a restart, goes on from there.
    auto reopened = open();
    EXPECT_EQ(*reopened->reserveSendCounter(routeA), 3u);
    EXPECT_EQ(*store->nextSendCounter(routeA), 4u);
    auto ids = *store->routeIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{routeA, routeB}));
}

TEST_F(RelayCounterStoreTest, FolderModeIsRepaired) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms(0755));
    auto store = open();
    ASSERT_TRUE(store->routeCounters(routeA));
    EXPECT_EQ(vazadar::testing::permissionsOf(dir), 0700u);
}

TEST_F(RelayCounterStoreTest, ReceivedCountersStrictlyIncrease) {
    auto store = open();
    ASSERT_TRUE(store->setCounters(routeA, std::nullopt, 5));
    struct Row {
        uint64_t counter;
        std::expected<RelayReplayAcceptance, RelayCoreError> expected;
    };
    const Row rows[] = {
        {0, std::unexpected(RelayCoreError::invalidCounter(0))},
        {5, std::unexpected(RelayCoreError::replayedCounter(5, 5))},
        {4, std::unexpected(RelayCoreError::replayedCounter(4, 5))},
        {6, RelayReplayAcceptance{6, 5, 0, false}},
        {69, RelayReplayAcceptance{69, 5, 63, false}},
        {70, RelayReplayAcceptance{70, 5, 64, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.counter);
        // Checking stores nothing, so accepting the same counter afterwards succeeds once.
        EXPECT_EQ(store->checkReceiveCounter(row.counter, routeA), row.expected);
        EXPECT_EQ(store->acceptReceiveCounter(row.counter, routeA), row.expected);
        if (row.expected) {
            EXPECT_EQ(*store->lastReceivedCounter(routeA), row.counter);
            EXPECT_EQ(store->acceptReceiveCounter(row.counter, routeA).error(), RelayCoreError::replayedCounter(row.counter, row.counter));
            ASSERT_TRUE(store->removeRoute(routeA));
            ASSERT_TRUE(store->setCounters(routeA, std::nullopt, 5));
        }
    }
    // A refused counter writes nothing; accepting keeps the send counter.
    ASSERT_TRUE(store->reserveSendCounter(routeA));
    const std::string before = readFile(file);
    EXPECT_FALSE(store->acceptReceiveCounter(5, routeA));
    EXPECT_EQ(readFile(file), before);
    ASSERT_TRUE(store->acceptReceiveCounter(9, routeA));
    EXPECT_EQ(*store->routeCounters(routeA), (RelayRouteCounters{2, 9}));

    RelayReplayWindow window{5};
    EXPECT_EQ(window.check(6), (RelayReplayAcceptance{6, 5, 0, false}));
    EXPECT_EQ(window.lastCounter, 5u);
    EXPECT_TRUE(window.accept(6));
    EXPECT_EQ(window.accept(6).error(), RelayCoreError::replayedCounter(6, 6));
    EXPECT_EQ(window.lastCounter, 6u);
}

TEST_F(RelayCounterStoreTest, CountersOnlyMoveForward) {
    auto store = open();
    ASSERT_TRUE(store->setCounters(routeA, 5, 7));
    EXPECT_TRUE(store->setCounters(routeA, 5, 7));
    EXPECT_EQ(store->setCounters(routeA, 4, std::nullopt).error(), RelayCoreError::counterRegression(5, 4));
    EXPECT_EQ(store->setCounters(routeA, std::nullopt, 6).error(), RelayCoreError::counterRegression(7, 6));
    EXPECT_EQ(store->setCounters(routeB, 0, std::nullopt).error(), RelayCoreError::counterRegression(1, 0));
    EXPECT_EQ(*store->routeCounters(routeA), (RelayRouteCounters{5, 7}));

    // The largest counter is never handed out.
    const uint64_t largest = std::numeric_limits<uint64_t>::max();
    ASSERT_TRUE(store->setCounters(routeA, largest, std::nullopt));
    const std::string before = readFile(file);
    EXPECT_EQ(store->reserveSendCounter(routeA).error(), RelayCoreError::counterOverflow());
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(*store->nextSendCounter(routeA), largest);

    ASSERT_TRUE(store->removeRoute(routeA));
    EXPECT_EQ(*store->reserveSendCounter(routeA), 1u);
    ASSERT_TRUE(store->removeAll());
    EXPECT_EQ(readFile(file), document(""));
    EXPECT_TRUE(store->routeIds()->empty());
    // Without a file, emptying writes nothing.
    fs::remove(file);
    ASSERT_TRUE(store->removeAll());
    ASSERT_TRUE(store->removeRoute(routeA));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(RelayCounterStoreTest, RefusesFilesItCannotTrust) {
    const std::string good = document(entry(keyA, 3, 4));
    struct Row {
        const char* name;
        std::function<void()> make;
        std::string error;  // the persistenceFailed text, or its start
        bool prefix = false;
    };
    const Row rows[] = {
        {"not JSON", [&] { writeFile(file, "{\"routes\":"); }, "corrupt counter store: ", true},
        {"no routes", [&] { writeFile(file, R"({"version":1})"); }, "corrupt counter store: ", true},
        {"a negative counter", [&] { writeFile(file, document(entry(keyA, 0, 1).replace(entry(keyA, 0, 1).find(":0"), 2, ":-1"))); },
         "corrupt counter store: ", true},
        {"version 2", [&] { writeFile(file, R"({"routes":{},"version":2})"); }, "unsupported schema version 2"},
        {"a route key of 21 characters", [&] { writeFile(file, document(entry(keyA.substr(1), 0, 1))); }, "invalid route counter entry"},
        {"a padded route key", [&] { writeFile(file, document(entry(keyA + "==", 0, 1))); }, "invalid route counter entry"},
        {"a send counter of 0", [&] { writeFile(file, document(entry(keyA, 0, 0))); }, "invalid route counter entry"},
        {"a link", [&] {
             writeFile(temp / "elsewhere.json", good);
             fs::create_directories(dir);
             fs::create_symlink(temp / "elsewhere.json", file);
         },
         "read failed: " + file.string() + " is a symbolic link"},
        {"a folder", [&] { fs::create_directories(file); }, "read failed: " + file.string() + " is not a regular file"},
        {"another user's file", [&] {
             writeFile(file, good);
             ASSERT_EQ(::chown(file.c_str(), vazadar::testing::otherUserID(), static_cast<gid_t>(-1)), 0);
         },
         "read failed: " + file.string() + " belongs to another user"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string_view(row.name) == "another user's file" && ::geteuid() != 0) continue;
        fs::remove_all(dir);
        auto store = open();  // before the file is made
        row.make();
        auto matches = [&](const RelayCoreError& error) {
            if (error.kind() != RelayCoreError::Case::persistenceFailed) return false;
            return row.prefix ? error.text().starts_with(row.error) : error.text() == row.error;
        };
        auto opened = RelayCounterStore::open(dir);
        ASSERT_FALSE(opened);
        EXPECT_TRUE(matches(opened.error())) << opened.error();
        // Every operation fails, and the file is never replaced.
        const auto status = fs::symlink_status(file);
        const std::string bytes = fs::is_regular_file(status) ? readFile(file) : "";
        auto reserved = store->reserveSendCounter(routeA);
        ASSERT_FALSE(reserved);
        EXPECT_TRUE(matches(reserved.error())) << reserved.error();
        EXPECT_FALSE(store->removeAll());
        EXPECT_FALSE(store->nextSendCounter(routeA));
        EXPECT_EQ(fs::symlink_status(file).type(), status.type());
        if (fs::is_regular_file(status)) {
            EXPECT_EQ(readFile(file), bytes);
        }
    }
}

TEST_F(RelayCounterStoreTest, LeftoversOfAKilledWriterAreIgnored) {
    auto store = open();
    ASSERT_TRUE(store->reserveSendCounter(routeA));
    // A writer killed before its rename leaves its temp file; it is never read.
    const fs::path leftover = dir / ".relay.json.tmp.0B4D5A3C-2E7F-4A4B-9C1D-3E5F7A9B1C2D";
    writeFile(leftover, R"({"routes":{},"vers)");
    auto reopened = open();
    EXPECT_EQ(*reopened->reserveSendCounter(routeA), 2u);
    EXPECT_EQ(readFile(file), document(entry(keyA, 0, 3)));
    // Only the store file and its lock file are ever written; no temp file of ours stays.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"relay.json", ".relay.json.lock", leftover.filename().string()}));
}

TEST_F(RelayCounterStoreTest, SetupFailuresNameTheirStep) {
    // The folder is a file.
    auto blocked = *RelayCounterStore::open(temp / "taken");
    writeFile(temp / "taken", "x");
    EXPECT_TRUE(RelayCounterStore::open(temp / "taken").error().text().starts_with("read failed: "));
    auto error = blocked->routeCounters(routeA).error();
    EXPECT_EQ(error.kind(), RelayCoreError::Case::persistenceFailed);
    EXPECT_TRUE(error.text().starts_with("directory setup failed: ")) << error;

    // The lock file is a folder.
    fs::create_directories(dir / ".relay.json.lock");
    EXPECT_EQ(open()->reserveSendCounter(routeA).error(), RelayCoreError::persistenceFailed("open lock file failed (errno=21)"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(RelayCounterStoreTest, TwoProcessesNeverShareACounter) {
    constexpr int perProcess = 40;
    constexpr int children = 2;
    ASSERT_TRUE(open()->routeCounters(routeA));  // the folder exists before anyone races for it
    std::vector<pid_t> pids;
    std::vector<int> readers;
    for (int child = 0; child < children; ++child) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            auto store = RelayCounterStore::open(dir);
            for (int i = 0; i < perProcess; ++i) {
                uint64_t counter = 0;
                if (store) {
                    if (auto reserved = (*store)->reserveSendCounter(routeA)) counter = *reserved;
                }
                if (::write(fds[1], &counter, sizeof counter) != sizeof counter) ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        pids.push_back(pid);
        readers.push_back(fds[0]);
    }
    // This process reserves at the same time, through its own store.
    std::vector<uint64_t> counters;
    auto store = open();
    for (int i = 0; i < perProcess; ++i) counters.push_back(*store->reserveSendCounter(routeA));
    for (size_t child = 0; child < pids.size(); ++child) {
        uint64_t counter = 0;
        while (::read(readers[child], &counter, sizeof counter) == sizeof counter) counters.push_back(counter);
        ::close(readers[child]);
        int status = 0;
        ASSERT_EQ(::waitpid(pids[child], &status, 0), pids[child]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const uint64_t total = perProcess * (children + 1);
    ASSERT_EQ(counters.size(), total);
    std::sort(counters.begin(), counters.end());
    for (uint64_t i = 0; i < total; ++i) EXPECT_EQ(counters[i], i + 1);
    EXPECT_EQ(*store->nextSendCounter(routeA), total + 1);
}

TEST(RelayCounterStoreDefaults, PhonePadFolderInTheUsersDataFolder) {
    vazadar::testing::TempHome home;
    home.setVar("XDG_DATA_HOME", (home.root() / "data").string());
    EXPECT_EQ(RelayCounterStore::defaultDirectory(), home.root() / "data" / "Vazadar" / "PhonePad");
    EXPECT_EQ(RelayCounterStore::defaultFileName, "relay.json");
}
