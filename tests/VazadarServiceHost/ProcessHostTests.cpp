#include "VazadarServiceHost/Spawn/ProcessHost.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"
#include "VazadarServiceHost/Spawn/BoundedOutput.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::waitFor;
using testing::writeFile;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A /bin/sh script in the folder, run through the host.
SpawnRequest scriptRequest(const TempFolder& temp, const std::string& name, const std::string& body) {
    const fs::path script = temp / (name + ".sh");
    writeFile(script, "#!/bin/sh\n" + body + "\n", fs::perms::owner_all);
    SpawnRequest request;
    request.executablePath = script.string();
    request.outputPath = temp / (name + ".out");
    return request;
}

SpawnRecord spawnOrFail(const SpawnRequest& request) {
    auto record = ProcessHost::spawn(request);
    EXPECT_TRUE(record) << (record ? "" : record.error().description());
    return record ? *record : SpawnRecord{};
}

int32_t readPid(const fs::path& file) {
    int32_t pid = 0;
    if (!waitFor([&] { return fs::exists(file) && testing::readFile(file).ends_with("\n"); })) return 0;
    const std::string text = testing::readFile(file);
    std::from_chars(text.data(), text.data() + text.size() - 1, pid);
    return pid;
}

bool contains(const std::vector<OwnedProcessIdentity>& identities, int32_t pid) {
    return std::any_of(identities.begin(), identities.end(), [&](const auto& identity) { return identity.pid == pid; });
}

const TerminationPolicy quickTerm{0.1, testing::neverTimesOut, 0};

TEST(ProcessHostEnvironment, PolicyKeepsOnlyHarmlessNames) {
    const std::map<std::string, std::string> allowlist{
        {"SSH_AUTH_SOCK", "/s"}, {"OPENAI_API_KEY", "k"}, {"GITHUB_TOKEN", "t"}, {"MY_SECRET", "s"},
        {"GOOGLE_APPLICATION_CREDENTIALS", "c"}, {"HOME", "/elsewhere"}, {"1ABC", "x"}, {"A-B", "x"},
        {"LANG", "C.UTF-8"}, {"LD_PRELOAD", "x"}, {"GIT_DIR", "x"}, {"DB_PASSWORD", "x"}, {"", "x"},
        {"WITH_NUL", std::string("a\0b", 3)}, {"_UNDER1", "u"}, {"\xC3\x84NDERUNG", "umlaut"}, {"X\xC2\xB2", "superscript"},
        {"lower_case", "l"}, {"Path", "p"}};
    const auto environment = ProcessHost::EnvironmentPolicy::environment("/run/home", "/run/tmp", std::nullopt, allowlist);
    const std::map<std::string, std::string> expected{{"HOME", "/run/home"}, {"TMPDIR", "/run/tmp"}, {"PATH", "/usr/bin:/bin"},
                                                      {"LANG", "C.UTF-8"},   {"_UNDER1", "u"},        {"\xC3\x84NDERUNG", "umlaut"},
                                                      {"X\xC2\xB2", "superscript"}, {"lower_case", "l"}, {"Path", "p"}};
    EXPECT_EQ(environment, expected);

    EXPECT_EQ(ProcessHost::EnvironmentPolicy::environment(std::nullopt, std::nullopt, std::vector<std::string>{}, {}),
              (std::map<std::string, std::string>{{"PATH", ""}}));
    EXPECT_EQ(ProcessHost::EnvironmentPolicy::environment("", std::nullopt, std::vector<std::string>{"/a", "/b", "/c"}, {}),
              (std::map<std::string, std::string>{{"HOME", ""}, {"PATH", "/a:/b:/c"}}));
}

TEST(ProcessHostSpawn, ChildGetsThePolicyEnvironmentInNameOrder) {
    TempFolder temp{"vzph"};
    SpawnRequest request;
    request.executablePath = "/usr/bin/env";
    request.environmentAllowlist = {{"ZED", "z"}, {"LANG", "C"}, {"OPENAI_API_KEY", "secret"}, {"AB", "1"}};
    request.homePath = (temp / "home").string();
    request.tempPath = (temp / "tmp").string();
    request.outputPath = temp / "env.out";
    const SpawnRecord record = spawnOrFail(request);
    EXPECT_EQ(ProcessHost::waitForExit(record, testing::neverTimesOut), 0);
    EXPECT_EQ(lines(testing::readFile(temp / "env.out")),
              (std::vector<std::string>{"AB=1", "HOME=" + request.homePath.value(), "LANG=C", "PATH=/usr/bin:/bin",
                                        "TMPDIR=" + request.tempPath.value(), "ZED=z"}));
    EXPECT_EQ(testing::permissionsOf(temp / "env.out"), 0600u);

    // An inherited environment is used as it is: nothing added, nothing denied.
    request.inheritedEnvironment = std::map<std::string, std::string>{{"OPENAI_API_KEY", "kept"}, {"B", "2"}};
    const SpawnRecord inherited = spawnOrFail(request);
    EXPECT_EQ(ProcessHost::waitForExit(inherited, testing::neverTimesOut), 0);
    EXPECT_EQ(lines(testing::readFile(temp / "env.out")), (std::vector<std::string>{"B=2", "OPENAI_API_KEY=kept"}));
}

TEST(ProcessHostSpawn, ChildLeadsItsGroupInItsFolderWithOnlyTheStandardDescriptors) {
    TempFolder temp{"vzph"};
    fs::create_directories(temp / "work");
    fs::create_directory_symlink(temp / "work", temp / "work-link");
    // A descriptor without close-on-exec must still not reach the child.
    const int leaked = ::dup2(::open("/dev/null", O_RDONLY), 47);
    ASSERT_EQ(leaked, 47);
    SpawnRequest request = scriptRequest(temp, "where", "pwd; exec sleep 1000");
    request.workingDirectoryPath = (temp / "work-link").string();
    const SpawnRecord record = spawnOrFail(request);
    ::close(leaked);

    EXPECT_EQ(record.processGroupID, record.pid);
    EXPECT_FALSE(record.sandboxed);
    EXPECT_EQ(record.executablePath, request.executablePath);
    auto stat = readProcessStat(record.pid);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->processGroupID, record.pid);
    EXPECT_EQ(processStartTimeNanos(*stat), record.startTimeNanos);
    EXPECT_EQ(ProcessHost::processState(record), OwnedProcessState::stillOurs);
    ASSERT_TRUE(waitFor([&] { return testing::readFile(temp / "where.out") == fs::canonical(temp / "work").string() + "\n"; }));

    const std::string fds = "/proc/" + std::to_string(record.pid) + "/fd/";
    EXPECT_EQ(fs::read_symlink(fds + "0"), "/dev/null");
    EXPECT_EQ(fs::read_symlink(fds + "1"), temp / "where.out");
    EXPECT_EQ(fs::read_symlink(fds + "2"), temp / "where.out");
    EXPECT_FALSE(fs::exists(fs::symlink_status(fds + "47")));

    EXPECT_EQ(ProcessHost::terminate(record, quickTerm).kind, TerminationOutcome::Kind::terminated);
    EXPECT_EQ(ProcessHost::processState(record), OwnedProcessState::exited);
}

TEST(ProcessHostSpawn, FailuresNameWhatWasWrong) {
    TempFolder temp{"vzph"};
    writeFile(temp / "plain-file", "x");
    struct Case {
        SpawnRequest request;
        std::string description;
        bool outputCreated;
    };
    SpawnRequest relative;
    relative.executablePath = "bin/git";
    relative.outputPath = temp / "relative.out";
    SpawnRequest missing;
    missing.executablePath = (temp / "no-such-program").string();
    SpawnRequest badFolder;
    badFolder.executablePath = "/bin/true";
    badFolder.workingDirectoryPath = (temp / "plain-file").string();
    badFolder.outputPath = temp / "folder.out";
    SpawnRequest badOutput;
    badOutput.executablePath = "/bin/true";
    badOutput.outputPath = temp / "missing-folder" / "out";
    fs::create_symlink(temp / "plain-file", temp / "linked.out");
    SpawnRequest linkedOutput;
    linkedOutput.executablePath = "/bin/true";
    linkedOutput.outputPath = temp / "linked.out";

    const std::vector<Case> cases{
        {relative, "executable path must be absolute: bin/git", false},
        {missing, "cannot spawn " + missing.executablePath + ": No such file or directory", false},
        {badFolder, "working directory does not exist: " + (temp / "plain-file").string(), true},
        {badOutput, "cannot open output file " + (temp / "missing-folder" / "out").string() + ": No such file or directory", false},
        {linkedOutput, "cannot open output file " + (temp / "linked.out").string() + ": Too many levels of symbolic links", false},
    };
    for (const Case& c : cases) {
        auto record = ProcessHost::spawn(c.request);
        ASSERT_FALSE(record) << c.description;
        EXPECT_EQ(record.error().description(), c.description);
        if (c.request.outputPath && c.request.outputPath != temp / "linked.out") {
            EXPECT_EQ(fs::exists(*c.request.outputPath), c.outputCreated) << c.description;
            if (c.outputCreated) {
                EXPECT_EQ(fs::file_size(*c.request.outputPath), 0u);
            }
        }
    }
    EXPECT_EQ(testing::readFile(temp / "plain-file"), "x");
}

TEST(ProcessHostSpawn, DisclaimFollowsTheSubreaperState) {
    TempFolder temp{"vzph"};
    EXPECT_EQ(ProcessHost::disclaimStatusLine(), ProcessHost::disclaimAvailable() ? "disclaim: available" : "disclaim: unavailable");
    if (!ProcessHost::disclaimAvailable()) {
        SpawnRequest request = scriptRequest(temp, "plain", "exit 0");
        EXPECT_FALSE(spawnOrFail(request).disclaimApplied);
        ASSERT_TRUE(ChildSpawn::becomeChildSubreaper());
    }
    EXPECT_EQ(ProcessHost::disclaimStatusLine(), "disclaim: available");
    SpawnRequest request = scriptRequest(temp, "reaped", "exit 0");
    const SpawnRecord record = spawnOrFail(request);
    EXPECT_TRUE(record.disclaimApplied);
    EXPECT_EQ(ProcessHost::waitForExit(record, testing::neverTimesOut), 0);
}

TEST(ProcessHostRecord, JSONHoldsExactlyTheSixFields) {
    const SpawnRecord record{4242, 4242, 1765000000123456789ull, true, false, "/usr/bin/git"};
    const JSON json = toJSON(record);
    EXPECT_EQ(json.size(), 6u);
    for (const char* key : {"pid", "processGroupID", "startTimeNanos", "disclaimApplied", "sandboxed", "executablePath"})
        EXPECT_TRUE(json.contains(key)) << key;
    auto text = encodeJSON(json);
    ASSERT_TRUE(text);
    auto decoded = decodeJSON<SpawnRecord>(*text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, record);  // the start time survives to the last digit

    JSON extra = json;
    extra["unknown"] = "ignored";
    EXPECT_EQ(decodeJSON<SpawnRecord>(*encodeJSON(extra)), record);
    JSON missing = json;
    missing.erase("sandboxed");
    EXPECT_FALSE(decodeJSON<SpawnRecord>(*encodeJSON(missing)));
    JSON wrongType = json;
    wrongType["sandboxed"] = 1;
    EXPECT_FALSE(decodeJSON<SpawnRecord>(*encodeJSON(wrongType)));
}

TEST(ProcessHostWait, ExitCodesSignalsAndTimeOuts) {
    TempFolder temp{"vzph"};
    EXPECT_EQ(ProcessHost::waitForExit(spawnOrFail(scriptRequest(temp, "three", "exit 3")), testing::neverTimesOut), 3);
    EXPECT_EQ(ProcessHost::waitForExit(spawnOrFail(scriptRequest(temp, "killed", "kill -9 $$")), testing::neverTimesOut), -9);

    const SpawnRecord sleeper = spawnOrFail(scriptRequest(temp, "sleeper", "exec sleep 1000"));
    EXPECT_EQ(ProcessHost::waitForExit(sleeper, 0), std::nullopt);
    signalProcess(sleeper.pid, SIGKILL);
    // A zero time-out still collects a child that has ended.
    ASSERT_TRUE(waitFor([&] { return ProcessHost::processState(sleeper) == OwnedProcessState::zombie; }));
    EXPECT_EQ(ProcessHost::waitForExit(sleeper, 0), -9);
    EXPECT_EQ(ProcessHost::processState(sleeper), OwnedProcessState::exited);
    // Nothing left to wait for.
    EXPECT_EQ(ProcessHost::waitForExit(sleeper, 0), std::nullopt);
    EXPECT_EQ(ProcessHost::terminate(sleeper, quickTerm), (TerminationOutcome{TerminationOutcome::Kind::terminated, {}}));
}

TEST(ProcessHostOwnership, AReusedIdIsNeverOursNorSignalled) {
    TempFolder temp{"vzph"};
    const SpawnRecord sleeper = spawnOrFail(scriptRequest(temp, "other", "exec sleep 1000"));
    SpawnRecord stale = sleeper;
    stale.startTimeNanos -= 1000000000;
    EXPECT_EQ(ProcessHost::processState(stale), OwnedProcessState::pidReused);
    EXPECT_TRUE(ProcessHost::ownedProcesses(stale).empty());
    EXPECT_EQ(ProcessHost::terminate(stale, quickTerm), (TerminationOutcome{TerminationOutcome::Kind::terminated, {}}));
    EXPECT_FALSE(signalProcessStartedAt(stale.pid, stale.startTimeNanos, SIGTERM));
    EXPECT_EQ(ProcessHost::processState(sleeper), OwnedProcessState::stillOurs);
    EXPECT_EQ(ProcessHost::waitForExit(sleeper, 0), std::nullopt);  // still running, not collected
    EXPECT_EQ(ProcessHost::terminate(sleeper, quickTerm).kind, TerminationOutcome::Kind::terminated);
}

TEST(ProcessHostOwnership, DescendantsAndGroupMembersAreOwned) {
    TempFolder temp{"vzph"};
    // A child, and an orphan of a subshell that stays in the group after its parent is gone.
    const SpawnRecord record = spawnOrFail(scriptRequest(temp, "tree",
                                                         "sleep 1000 & echo $! > " + (temp / "child").string() +
                                                             "\n(sleep 1001 & echo $! > " + (temp / "orphan").string() +
                                                             ")\necho > " + (temp / "reaped").string() + "\nexec sleep 1002"));
    const int32_t child = readPid(temp / "child");
    const int32_t orphan = readPid(temp / "orphan");
    ASSERT_GT(child, 0);
    ASSERT_GT(orphan, 0);
    // The subshell is collected, and every process has become its sleeper.
    const std::vector<int32_t> tree{record.pid, child, orphan};
    ASSERT_TRUE(waitFor([&] {
        return fs::exists(temp / "reaped") &&
               std::all_of(tree.begin(), tree.end(), [](int32_t pid) { return processExecutablePath(pid) == "/usr/bin/sleep"; });
    }));
    const auto owned = ProcessHost::ownedProcesses(record);
    std::string listing;
    for (const auto& identity : owned) {
        auto stat = readProcessStat(identity.pid);
        listing += std::to_string(identity.pid) + ":" + (stat ? std::string(1, stat->state) + " ppid " + std::to_string(stat->parentPID) +
                                                                   " " + processExecutablePath(identity.pid).value_or("?")
                                                             : "gone") + "\n";
    }
    ASSERT_EQ(owned.size(), 3u) << listing;
    EXPECT_TRUE(std::is_sorted(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
    for (int32_t pid : {record.pid, child, orphan}) EXPECT_TRUE(contains(owned, pid)) << pid;
    for (const auto& identity : owned) {
        EXPECT_TRUE(identity.inProcessGroup);
        EXPECT_EQ(identity.startTimeNanos, processStartTimeNanos(*readProcessStat(identity.pid)));
    }

    const auto outcome = ProcessHost::terminate(record, quickTerm);
    EXPECT_EQ(outcome, (TerminationOutcome{TerminationOutcome::Kind::terminated, owned}));
    for (const auto& identity : owned) EXPECT_NE(ProcessHost::processState(identity.pid, identity.startTimeNanos), OwnedProcessState::stillOurs);
}

TEST(ProcessHostTermination, TrappedRootAndNewSessionGrandchildBothEnd) {
    TempFolder temp{"vzph"};
    // The root ignores TERM; its grandchild leaves group and session.
    const SpawnRecord record = spawnOrFail(scriptRequest(
        temp, "stubborn",
        "trap '' TERM\nsetsid sleep 1000 & echo $! > " + (temp / "session").string() + "\nmkfifo " + (temp / "fifo").string() +
            "\nread line < " + (temp / "fifo").string()));
    const int32_t session = readPid(temp / "session");
    ASSERT_GT(session, 0);
    ASSERT_TRUE(waitFor([&] {
        auto stat = readProcessStat(session);
        return stat && stat->processGroupID == session;
    }));
    ASSERT_TRUE(waitFor([&] { return fs::exists(temp / "fifo") && readProcessStat(record.pid)->state == 'S'; }));
    const auto owned = ProcessHost::ownedProcesses(record);
    auto grandchild = std::find_if(owned.begin(), owned.end(), [&](const auto& identity) { return identity.pid == session; });
    ASSERT_NE(grandchild, owned.end());
    EXPECT_FALSE(grandchild->inProcessGroup);

    const auto outcome = ProcessHost::terminate(record, quickTerm);
    EXPECT_EQ(outcome.kind, TerminationOutcome::Kind::terminated);
    EXPECT_TRUE(contains(outcome.identities, record.pid));
    EXPECT_TRUE(contains(outcome.identities, session));
    EXPECT_EQ(ProcessHost::processState(record), OwnedProcessState::exited);
    EXPECT_NE(ProcessHost::processState(grandchild->pid, grandchild->startTimeNanos), OwnedProcessState::stillOurs);
}

TEST(ProcessHostTermination, TaggedOrphansComeBackUnderTheSubreaper) {
    TempFolder temp{"vzph"};
    ASSERT_TRUE(ChildSpawn::becomeChildSubreaper());
    // The subshell ends at once: its new-session child belongs to nobody of the run's tree.
    auto tree = [&](const std::string& name, std::optional<std::string> attempt) {
        SpawnRequest request = scriptRequest(temp, name,
                                             "(setsid sleep 1000 & echo $! > " + (temp / (name + ".orphan")).string() +
                                                 ")\nexec sleep 1001");
        if (attempt) request.environmentAllowlist[ProcessHost::attemptTagName] = *attempt;
        return std::pair{spawnOrFail(request), readPid(temp / (name + ".orphan"))};
    };
    const auto [tagged, taggedOrphan] = tree("tagged", "attempt-1");
    const auto [untagged, untaggedOrphan] = tree("untagged", std::nullopt);
    const auto [other, otherOrphan] = tree("other", "attempt-2");
    ASSERT_GT(taggedOrphan, 0);
    ASSERT_GT(untaggedOrphan, 0);
    ASSERT_GT(otherOrphan, 0);
    for (int32_t orphan : {taggedOrphan, untaggedOrphan, otherOrphan})
        ASSERT_TRUE(waitFor([&] {
            auto stat = readProcessStat(orphan);
            return stat && stat->parentPID == CurrentProcess::id() && stat->processGroupID == orphan;
        }));

    const auto owned = ProcessHost::ownedProcesses(tagged);
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_TRUE(contains(owned, taggedOrphan));
    EXPECT_FALSE(contains(owned, otherOrphan));
    EXPECT_FALSE(owned[owned[0].pid == tagged.pid ? 1 : 0].inProcessGroup);
    EXPECT_FALSE(contains(ProcessHost::ownedProcesses(untagged), untaggedOrphan));

    EXPECT_EQ(ProcessHost::terminate(tagged, quickTerm), (TerminationOutcome{TerminationOutcome::Kind::terminated, owned}));
    // The orphan was ours to collect: no zombie stays behind.
    EXPECT_FALSE(readProcessStat(taggedOrphan) && readProcessStat(taggedOrphan)->parentPID == CurrentProcess::id());

    ProcessHost::terminate(untagged, quickTerm);
    ProcessHost::terminate(other, quickTerm);
    for (int32_t orphan : {untaggedOrphan, otherOrphan}) {
        signalProcess(orphan, SIGKILL);
        waitFor([&] { return collectChild(orphan).state != ChildWait::State::running; });
    }
}

TEST(ProcessHostOutput, BoundedOutputReadsOnlyTheLimit) {
    TempFolder temp{"vzph"};
    writeFile(temp / "six", "abcdef");
    writeFile(temp / "accent", "ab\xC3\xA9");
    struct Case {
        fs::path file;
        int64_t limit;
        BoundedOutput expected;
    };
    const std::vector<Case> cases{
        {temp / "six", 4, {"abcd", true}},   {temp / "six", 6, {"abcdef", false}}, {temp / "six", 100, {"abcdef", false}},
        {temp / "six", 0, {"", false}},      {temp / "six", -1, {"", false}},      {temp / "missing", 10, {"", false}},
        {temp / "accent", 3, {"", true}},    {temp / "accent", 4, {"ab\xC3\xA9", false}},
    };
    for (const Case& c : cases) EXPECT_EQ(BoundedOutput::read(c.file, c.limit), c.expected) << c.file << " " << c.limit;

    // A child writing far more than the limit.
    const SpawnRecord record = spawnOrFail(scriptRequest(temp, "loud", "head -c 300000 /dev/zero | tr '\\0' x"));
    EXPECT_EQ(ProcessHost::waitForExit(record, testing::neverTimesOut), 0);
    const BoundedOutput output = BoundedOutput::read(temp / "loud.out", 262144);
    EXPECT_TRUE(output.truncated);
    EXPECT_EQ(output.text, std::string(262144, 'x'));
}

}  // namespace
}  // namespace vazadar
