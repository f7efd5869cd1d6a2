#include "VazadarServiceHost/Spawn/SpawnRecovery.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarServiceHost/Spawn/ProcessHost.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;
using Verdict = SpawnRecovery::Verdict;

const SpawnRecord valid{4242, 4242, 1765000000123456789ull, true, true, "/usr/bin/true"};

TEST(SpawnRecovery, EntriesAreOwnerOnlyFilesNamedByTheIdsBytes) {
    TempFolder temp{"vzledger"};
    const SpawnRecovery ledger(temp / "services" / "spawn-process-ledger");
    EXPECT_EQ(ledger.entryPath("a1"), temp / "services" / "spawn-process-ledger" / "6131.json");
    EXPECT_NE(ledger.entryPath("A1"), ledger.entryPath("a1"));

    ASSERT_TRUE(ledger.record("a1", valid));
    SpawnRecord second = valid;
    second.pid = second.processGroupID = 777;
    ASSERT_TRUE(ledger.record("a1", second));
    EXPECT_EQ(testing::permissionsOf(ledger.directory()), 0700u);
    EXPECT_EQ(testing::permissionsOf(ledger.entryPath("a1")), 0600u);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ledger.directory())) ++files;
    EXPECT_EQ(files, 1u);
    auto json = parseJSON(testing::readFile(ledger.entryPath("a1")));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["attemptId"], "a1");
    EXPECT_EQ((*json)["record"]["pid"], 777);
    EXPECT_EQ((*json)["record"]["startTimeNanos"].get<uint64_t>(), valid.startTimeNanos);

    EXPECT_TRUE(ledger.remove("a1"));
    EXPECT_FALSE(ledger.remove("a1"));
}

TEST(SpawnRecovery, InvalidRecordsWriteNothing) {
    TempFolder temp{"vzledger"};
    const SpawnRecovery ledger(temp / "ledger");
    for (SpawnRecord record : {SpawnRecord{1, 1, 5, false, false, "/x"}, SpawnRecord{0, 0, 5, false, false, "/x"},
                               SpawnRecord{50, 51, 5, false, false, "/x"}, SpawnRecord{50, 50, 0, false, false, "/x"}}) {
        auto written = ledger.record("a", record);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind, SpawnRecoveryError::Kind::invalidFileName);
        EXPECT_EQ(static_cast<int>(written.error().kind), 514);
    }
    EXPECT_FALSE(fs::exists(temp / "ledger"));
}

TEST(SpawnRecovery, ReconcileHandsOverEntriesAndQuarantinesBadFiles) {
    TempFolder temp{"vzledger"};
    const SpawnRecovery ledger(temp / "ledger");
    int calls = 0;
    auto count = [&](const std::string&, const SpawnRecord&) {
        ++calls;
        return Verdict::keep;
    };
    EXPECT_TRUE(ledger.reconcile(count));  // no folder
    fs::create_directories(ledger.directory());
    EXPECT_TRUE(ledger.reconcile(count));  // empty folder
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(ledger.record("keep", valid));
    ASSERT_TRUE(ledger.record("done", valid));
    writeFile(ledger.directory() / "note.txt", "not an entry");
    writeFile(ledger.directory() / "empty.json", "{}");
    SpawnRecord invalid = valid;
    invalid.processGroupID = 1;
    writeFile(ledger.directory() / "invalid.json", R"({"attemptId":"i","record":)" + *encodeJSON(toJSON(invalid)) + "}");

    std::vector<std::string> seen;
    std::vector<SpawnRecoveryError> bad;
    auto handled = ledger.reconcile(
        [&](const std::string& attempt, const SpawnRecord& record) {
            seen.push_back(attempt);
            EXPECT_EQ(record, valid);
            return attempt == "done" ? Verdict::done : Verdict::keep;
        },
        [&](const fs::path&, const SpawnRecoveryError& error) { bad.push_back(error); });
    ASSERT_TRUE(handled);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"done", "keep"}));
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_TRUE(std::any_of(bad.begin(), bad.end(), [](const auto& e) { return static_cast<int>(e.kind) == 259; }));
    EXPECT_FALSE(fs::exists(ledger.entryPath("done")));
    EXPECT_TRUE(fs::exists(ledger.entryPath("keep")));
    EXPECT_TRUE(fs::exists(ledger.directory() / "empty.json.corrupt"));
    EXPECT_TRUE(fs::exists(ledger.directory() / "invalid.json.corrupt"));
    EXPECT_TRUE(fs::exists(ledger.directory() / "note.txt"));

    // The next walk sees only what is left to do.
    seen.clear();
    bad.clear();
    EXPECT_TRUE(ledger.reconcile([&](const std::string& attempt, const SpawnRecord&) {
        seen.push_back(attempt);
        return Verdict::keep;
    }, [&](const fs::path&, const SpawnRecoveryError& error) { bad.push_back(error); }));
    EXPECT_EQ(seen, std::vector<std::string>{"keep"});
    EXPECT_TRUE(bad.empty());
}

TEST(SpawnRecovery, AGoneRunIsConfirmedAndALiveOneKept) {
    TempFolder temp{"vzledger"};
    const SpawnRecovery ledger(temp / "ledger");
    SpawnRequest request;
    request.executablePath = "/bin/sleep";
    request.arguments = {"1000"};
    auto live = ProcessHost::spawn(request);
    ASSERT_TRUE(live);
    request.arguments = {"0"};
    auto gone = ProcessHost::spawn(request);
    ASSERT_TRUE(gone);
    ASSERT_EQ(ProcessHost::waitForExit(*gone, testing::neverTimesOut), 0);
    ASSERT_TRUE(ledger.record("live", *live));
    ASSERT_TRUE(ledger.record("gone", *gone));
    // A handler that only looks: a run whose processes are all gone is done with.
    auto confirmGone = [](const std::string&, const SpawnRecord& record) {
        const bool ended = ProcessHost::processState(record) != OwnedProcessState::stillOurs &&
                           ProcessHost::ownedProcesses(record).empty();
        return ended ? Verdict::done : Verdict::keep;
    };
    ASSERT_TRUE(ledger.reconcile(confirmGone));
    EXPECT_FALSE(fs::exists(ledger.entryPath("gone")));
    EXPECT_TRUE(fs::exists(ledger.entryPath("live")));
    ProcessHost::terminate(*live, {0.1, testing::neverTimesOut, 0});
}

}  // namespace
}  // namespace vazadar
