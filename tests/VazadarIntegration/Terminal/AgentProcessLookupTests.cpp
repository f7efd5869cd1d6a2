#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "VazadarIntegration/Terminal/AgentProcessLookup.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

TEST(AgentProcessLookupTest, TextForms) {
    EXPECT_TRUE(AgentProcessLookup::isUUID("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
    EXPECT_TRUE(AgentProcessLookup::isUUID("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    for (const char* bad : {"", "7c9e6679742540de944be07fc1f90ae7", "7c9e6679-7425-40de-944b-e07fc1f90ae", "g79e6679-7425-40de-944b-e07fc1f90ae7",
                            "7c9e6679-7425-40de-944b-e07fc1f90ae7 "})
        EXPECT_FALSE(AgentProcessLookup::isUUID(bad)) << bad;

    for (const char* good : {"/dev/ttys003", "/dev/tty1", "/dev/tty", "/dev/pts/0", "/dev/pts/417"})
        EXPECT_TRUE(AgentProcessLookup::isTTYPath(good)) << good;
    for (const char* bad : {"/dev/console", "/dev/tty-1", "/dev/pts/", "/dev/pts/1a", "/dev/pts/../sda", "dev/tty1", "/dev/ttyS0/x"})
        EXPECT_FALSE(AgentProcessLookup::isTTYPath(bad)) << bad;
}

TEST(AgentProcessLookupTest, EnvironmentListKeepsTheWantedNames) {
    using Environment = AgentProcessLookup::Environment;
    const std::set<std::string> keys{"A", "B", "EMPTY"};
    struct Case {
        const char* name;
        std::string bytes;
        Environment expected;
    };
    const Case cases[] = {
        {"plain", std::string("A=1\0B=x=y\0C=3\0", 14), {{"A", "1"}, {"B", "x=y"}}},
        {"no trailing zero", std::string("A=1\0B=2", 7), {{"A", "1"}, {"B", "2"}}},
        {"stops at an empty string", std::string("A=1\0\0B=2\0", 9), {{"A", "1"}}},
        {"entry without =", std::string("A\0B=2\0", 6), {{"B", "2"}}},
        {"invalid UTF-8 skipped", std::string("A=\xff\0B=2\0", 8), {{"B", "2"}}},
        {"empty value", std::string("EMPTY=\0", 7), {{"EMPTY", ""}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(AgentProcessLookup::parseProcessEnvironment(c.bytes, keys), c.expected) << c.name;
}

TEST(AgentProcessLookupTest, EnvironmentOfOwnAndAncestorProcesses) {
    // sh (with the variable) starts env -i sleep (without it): the sleep inherits nothing.
    ChildProcess child("/bin/sh", {"sh", "-c", "env -i /bin/sleep 60; :"}, {"TMUX_PANE=%4", "PATH=/usr/bin:/bin"});
    ASSERT_GT(child.pid(), 0);
    int sleeper = 0;
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in("/proc/" + std::to_string(child.pid()) + "/task/" + std::to_string(child.pid()) + "/children");
        return static_cast<bool>(in >> sleeper);
    }));
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in("/proc/" + std::to_string(sleeper) + "/comm");
        std::string name;
        return in >> name && name == "sleep";
    }));
    EXPECT_EQ(AgentProcessLookup::processEnvironment(sleeper, {"TMUX_PANE"}), AgentProcessLookup::Environment{});
    EXPECT_EQ(AgentProcessLookup::inheritedEnvironment(sleeper, {"TMUX_PANE"}),
              (AgentProcessLookup::Environment{{"TMUX_PANE", "%4"}}));
    EXPECT_EQ(AgentProcessLookup::processEnvironment(1, {"PATH"}), std::nullopt);
    ::kill(sleeper, SIGKILL);
}

// Processes named codex holding files open, as a Codex session holds its rollout.
class CodexLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file("/bin/sleep", folder / "codex");
        fs::copy_file("/bin/sleep", folder / "codex-helper");
    }
    void start(const std::string& executable, const std::string& file) {
        writeFile(folder / file, "");
        children.push_back(std::make_unique<ChildProcess>(
            "/bin/sh", std::vector<std::string>{"sh", "-c", "exec 3<\"$1\"; exec \"$2\" 60", "sh", (folder / file).string(),
                                                (folder / executable).string()},
            std::vector<std::string>{}));
        int pid = children.back()->pid();
        ASSERT_TRUE(waitFor([&] { return fs::exists("/proc/" + std::to_string(pid) + "/fd/3") &&
                                         fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() == executable; }));
    }
    int pid(size_t index) const { return children[index]->pid(); }

    TempFolder folder{"vzc"};
    std::vector<std::unique_ptr<ChildProcess>> children;
    // Unique per test process: the lookup scans every process, and ctest runs these side by side.
    const std::string id = fmt::format("019a2b3c-4d5e-7f60-8a9b-{:012x}", static_cast<uint64_t>(::getpid()));
};

TEST_F(CodexLookupTest, FindsTheOneProcessHoldingTheRollout) {
    start("codex", "rollout-2026-01-01T00-00-00-" + id + ".jsonl");
    start("codex", "other-" + id + ".jsonl");
    start("codex", id + ".jsonl");
    start("codex-helper", "rollout-x-" + id + ".jsonl");
    EXPECT_EQ(AgentProcessLookup::codexProcessID(id), pid(0));
    EXPECT_EQ(AgentProcessLookup::agentProcessID(std::nullopt, id), pid(0));
    EXPECT_EQ(AgentProcessLookup::agentProcessID(77, id), 77);
    EXPECT_EQ(AgentProcessLookup::codexProcessID(id, [] { return true; }), std::nullopt);
    EXPECT_EQ(AgentProcessLookup::codexProcessID("not-a-uuid"), std::nullopt);
}

TEST_F(CodexLookupTest, TwoHoldersAreNoAnswer) {
    start("codex", "rollout-a-" + id + ".jsonl");
    start("codex", "rollout-b-" + id + ".jsonl");
    EXPECT_EQ(AgentProcessLookup::codexProcessID(id), std::nullopt);
}

}  // namespace
