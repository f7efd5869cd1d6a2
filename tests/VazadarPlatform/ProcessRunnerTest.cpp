#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {
ProcessRunRequest sh(std::string script, double timeout = vazadar::testing::neverTimesOut) {
    ProcessRunRequest r;
    r.executable = "/bin/sh";
    r.arguments = {"-c", std::move(script)};
    r.timeout = timeout;
    return r;
}
}  // namespace

TEST(ProcessRunner, CollectsOutputStatusAndCombinedText) {
    ProcessRunRequest echo;
    echo.executable = "/bin/echo";
    echo.arguments = {"hello world"};
    auto r = ProcessRunner::runBlocking(echo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->stdout, "hello world\n");
    EXPECT_EQ(r->stderr, "");
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->combinedText(), "hello world");

    auto both = ProcessRunner::runBlocking(sh("printf ' out \\n'; printf '\\n err\\n' >&2; printf '\\377' ; exit 3"));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->status, 3);
    EXPECT_EQ(both->stdout, " out \n\uFFFD");
    EXPECT_EQ(both->combinedText(), "out \n\uFFFD\nerr");
}

TEST(ProcessRunner, EnvironmentReplacesOursAndInputReachesTheChild) {
    auto req = sh("env; cat | wc -c");
    req.environment = std::map<std::string, std::string>{{"ONLY", "this"}};
    req.input = std::string(1 << 20, 'x');  // more than a pipe buffer
    auto r = ProcessRunner::runBlocking(req);
    ASSERT_TRUE(r);
    EXPECT_NE(r->stdout.find("ONLY=this"), std::string::npos);
    EXPECT_EQ(r->stdout.find("HOME="), std::string::npos);
    EXPECT_NE(r->stdout.find("1048576"), std::string::npos);

    // A child that never reads its input and exits does not stop the run.
    auto ignore = sh("exit 0");
    ignore.input = std::string(1 << 20, 'y');
    auto r2 = ProcessRunner::runBlocking(ignore);
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->status, 0);
}

TEST(ProcessRunner, LargeOutputOnBothStreamsDoesNotDeadlockAndCapHolds) {
    auto r = ProcessRunner::runBlocking(sh("head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->stdout.size(), 3000000u);
    EXPECT_EQ(r->stderr.size(), 3000000u);

    auto capped = sh("head -c 3000000 /dev/zero");
    capped.maxOutputBytes = 1000;
    auto c = ProcessRunner::runBlocking(capped);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->stdout.size(), 1000u);
    EXPECT_EQ(c->status, 0);
}

TEST(ProcessRunner, TimeoutTerminatesTheGroupAndKillsStubbornChildren) {
    auto r = ProcessRunner::runBlocking(sh("sleep 30", 0.3));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->timedOut);
    EXPECT_EQ(r->status, SIGTERM);

    // Stopped only once it ignores SIGTERM, so nothing but the SIGKILL after the grace ends it.
    vazadar::testing::TempFolder temp("vz-runner");
    const auto ignoring = temp / "ignoring";
    auto stubbornRequest = sh("trap '' TERM; echo > " + ignoring.string() + "; while :; do sleep 0.05; done");
    // A short grace keeps the case quick; the child ignores SIGTERM however long it is.
    stubbornRequest.terminateGrace = 0.1;
    stubbornRequest.shouldCancel = [&] { return fs::exists(ignoring); };
    auto stubborn = ProcessRunner::runBlocking(stubbornRequest);
    ASSERT_TRUE(stubborn);
    EXPECT_TRUE(stubborn->timedOut);
    EXPECT_EQ(stubborn->status, SIGKILL);
}

TEST(ProcessRunner, GrandchildHoldingThePipeDoesNotHoldTheRun) {
    vazadar::testing::TempFolder temp("vz-runner");
    const auto pidFile = temp / "pid";
    // The grandchild leaves the group so the child's own exit ends the run; it keeps stdout.
    auto request = sh("setsid sh -c 'echo $$ > " + pidFile.string() + "; sleep 30' & echo parent; exit 0");
    // A short drain keeps the case quick; the grandchild holds the pipe however long it is.
    request.readerGrace = 0.1;
    auto r = ProcessRunner::runBlocking(request);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->stdout, "");  // the reader never reached end of file
    ASSERT_TRUE(vazadar::testing::waitFor([&] { return vazadar::testing::readFile(pidFile).ends_with('\n'); }));
    const pid_t gc = std::atoi(vazadar::testing::readFile(pidFile).c_str());
    if (gc > 0) ::kill(gc, SIGKILL);
}

TEST(ProcessRunner, CancellationAndLaunchFailure) {
    auto pre = sh("echo never");
    pre.shouldCancel = [] { return true; };
    auto r = ProcessRunner::runBlocking(pre);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (ProcessOutput{15, "", "", true}));

    // Cancelled once the child is running: it is stopped like a timed-out one, and what it
    // wrote before is kept.
    vazadar::testing::TempFolder temp("vz-runner");
    const auto started = temp / "started";
    auto during = sh("echo started; echo > " + started.string() + "; exec sleep 30");
    during.shouldCancel = [&] { return fs::exists(started); };
    auto r2 = ProcessRunner::run(during).get();
    ASSERT_TRUE(r2);
    EXPECT_TRUE(r2->timedOut);
    EXPECT_EQ(r2->stdout, "started\n");
    EXPECT_EQ(r2->status, SIGTERM);

    ProcessRunRequest missing;
    missing.executable = "/nonexistent/claude";
    auto e = ProcessRunner::runBlocking(missing);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().description().rfind("Could not start /nonexistent/claude: ", 0), 0u);
}
