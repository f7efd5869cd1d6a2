#include "VazadarPlatform/Process/ProcessInfo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>

#include "tests/support/BootClock.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

TEST(ProcessInfoTest, ParsesStatFieldsAfterTheLastParenthesis) {
    std::string text = "4242 (we ird) (name) S 17 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 200";
    auto stat = parseProcessStat(text);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->pid, 4242);
    EXPECT_EQ(stat->state, 'S');
    EXPECT_EQ(stat->parentPID, 17);
    EXPECT_EQ(stat->startTicks, 987654u);
    EXPECT_EQ(stat->processGroupID, 4242);

    EXPECT_FALSE(parseProcessStat("4242 (x) S 17"));         // too few fields
    EXPECT_FALSE(parseProcessStat("abc (x) S 17 1 1 0 -1 4 1 0 0 0 1 2 0 0 20 0 1 0 9"));
    EXPECT_FALSE(parseProcessStat("no parentheses at all"));
}

TEST(ProcessInfoTest, OwnProcessHasAStartTimeInThePast) {
    auto start = processStartTimeUnix(::getpid());
    ASSERT_TRUE(start);
    const double now = testing::bootClockNow();
    EXPECT_LE(*start, now + testing::bootClockSlack);
    EXPECT_GT(*start, now - 24 * 3600.0 * 365);
    auto stat = readProcessStat(::getpid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->parentPID, ::getppid());
    EXPECT_FALSE(readProcessStat(0));
    EXPECT_FALSE(readProcessStat(-5));
}

TEST(ProcessInfoTest, ArgumentAreaLayout) {
    auto area = buildProcessArgumentArea("/usr/bin/tool", std::string("tool\0-v\0", 8), std::string("A=1\0B=2\0", 8));
    ASSERT_TRUE(area);
    int32_t argc = 0;
    std::memcpy(&argc, area->data(), 4);
    EXPECT_EQ(argc, 2);
    EXPECT_EQ(area->substr(4), std::string("/usr/bin/tool\0tool\0-v\0A=1\0B=2\0\0", 31));

    // A rewritten title without its last zero byte still counts as one argument.
    auto title = buildProcessArgumentArea("", "title", "");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->substr(4), std::string("\0title\0\0", 8));

    EXPECT_FALSE(buildProcessArgumentArea("/x", "", ""));
    EXPECT_FALSE(buildProcessArgumentArea("/x", std::string("a\0", 2), std::string(100, 'x'), 64));
}

TEST(ProcessInfoTest, RealChildArgumentsAndEnvironment) {
    const double before = testing::bootClockNow();
    // The loop keeps the child alive until it is killed.
    testing::ChildProcess child("/bin/sh", {"sh", "-c", "while :; do sleep 1; done", "zero", "arg with space", "caf\xc3\xa9"},
                                {"VAZADAR_PROBE=one two", "DUP=1", "DUP=2", "PATH=/usr/bin:/bin"});
    ASSERT_GT(child.pid(), 0);

    // The shell has exec'd once its cmdline reads as our arguments.
    std::optional<std::string> area;
    std::string expectedArgs = std::string("sh\0-c\0while :; do sleep 1; done\0zero\0arg with space\0caf\xc3\xa9\0", 52);
    testing::waitFor([&] {
        area = readProcessArgumentArea(child.pid());
        return area && area->find(expectedArgs) != std::string::npos;
    });
    ASSERT_TRUE(area);
    int32_t argc = 0;
    std::memcpy(&argc, area->data(), 4);
    EXPECT_EQ(argc, 6);
    std::string rest = area->substr(4);
    auto pathEnd = rest.find('\0');
    EXPECT_EQ(rest.substr(0, 1), "/");  // the executable's resolved path
    EXPECT_EQ(rest.substr(pathEnd + 1, expectedArgs.size()), expectedArgs);
    EXPECT_NE(rest.find(std::string("VAZADAR_PROBE=one two\0DUP=1\0DUP=2\0", 34)), std::string::npos);
    EXPECT_EQ(rest.substr(rest.size() - 2), std::string("\0\0", 2));

    auto start = processStartTimeUnix(child.pid());
    ASSERT_TRUE(start);
    EXPECT_GE(*start, before - testing::bootClockSlack);
    EXPECT_LE(*start, testing::bootClockNow() + testing::bootClockSlack);
    auto stat = readProcessStat(child.pid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->parentPID, ::getpid());

    const pid_t pid = child.pid();
    child.kill();
    EXPECT_FALSE(readProcessStat(pid));
    EXPECT_FALSE(processStartTimeUnix(pid));
    EXPECT_FALSE(readProcessArgumentArea(pid));
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(ProcessInfoTest, ChildProcessIDsAndExecutablePaths) {
    testing::ChildProcess first("/bin/sleep", {"sleep", "30"}, {});
    testing::ChildProcess second("/bin/sleep", {"sleep", "30"}, {});
    ASSERT_GT(first.pid(), 0);
    ASSERT_GT(second.pid(), 0);
    auto children = childProcessIDs(::getpid());
    EXPECT_TRUE(std::find(children.begin(), children.end(), first.pid()) != children.end());
    EXPECT_TRUE(std::find(children.begin(), children.end(), second.pid()) != children.end());
    EXPECT_TRUE(std::is_sorted(children.begin(), children.end()));
    EXPECT_TRUE(childProcessIDs(first.pid()).empty());
    EXPECT_TRUE(childProcessIDs(0).empty());
    auto all = allProcessIDs();
    EXPECT_TRUE(std::find(all.begin(), all.end(), ::getpid()) != all.end());
    testing::waitFor([&] { return processExecutablePath(first.pid()).value_or("").ends_with("sleep"); });
    EXPECT_TRUE(processExecutablePath(first.pid()).value_or("").starts_with("/"));
    // Equal processes give equal start times from either entry point.
    auto stat = readProcessStat(first.pid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(processStartTimeUnix(*stat), processStartTimeUnix(first.pid()));
    first.kill();
    EXPECT_FALSE(processExecutablePath(first.pid()));
    children = childProcessIDs(::getpid());
    EXPECT_TRUE(std::find(children.begin(), children.end(), first.pid()) == children.end());
}

TEST(ProcessInfoTest, ChildrenStartedByAnotherThreadAreListed) {
    std::unique_ptr<testing::ChildProcess> child;
    std::thread([&] { child = std::make_unique<testing::ChildProcess>("/bin/sleep", std::vector<std::string>{"sleep", "30"},
                                                                      std::vector<std::string>{}); })
        .join();
    ASSERT_GT(child->pid(), 0);
    auto children = childProcessIDs(::getpid());
    EXPECT_TRUE(std::find(children.begin(), children.end(), child->pid()) != children.end());
}

}  // namespace
}  // namespace vazadar
