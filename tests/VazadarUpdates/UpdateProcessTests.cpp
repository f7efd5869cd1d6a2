#include "VazadarUpdates/Process/UpdateProcess.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

std::string failureText(const std::expected<std::string, UpdateFailure>& result) {
    EXPECT_FALSE(result.has_value());
    if (result) return {};
    const auto* error = result.error().as<UpdateError>();
    return error ? error->description() : "not an update error";
}

TEST(UpdateProcessTest, OutcomesNameTheTool) {
    EXPECT_EQ(UpdateProcess::run("/bin/sh", {"-c", "printf out; echo err >&2"}, 10), "out");
    EXPECT_EQ(UpdateProcess::run("/bin/true", {}, 10), "");
    EXPECT_EQ(failureText(UpdateProcess::run("/bin/false", {}, 10)), "false failed (1)");
    EXPECT_EQ(failureText(UpdateProcess::run("/bin/sh", {"-c", "exit 3"}, 10)), "sh failed (3)");
    auto missing = UpdateProcess::run("/nonexistent/tar", {}, 10);
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().as<ProcessRunnerError>(), nullptr);
}

TEST(UpdateProcessTest, TimeOutsEndTheToolAndSayWhichPid) {
    const std::string prefix = "sleep did not finish within 0.3 s; terminated pid ";
    EXPECT_TRUE(failureText(UpdateProcess::run("/bin/sleep", {"60"}, 0.3)).starts_with(prefix));
    // SIGTERM ignored: SIGKILL follows.
    EXPECT_TRUE(failureText(UpdateProcess::run("/bin/sh", {"-c", "trap '' TERM; while :; do :; done"}, 0.3))
                    .starts_with("sh did not finish within 0.3 s; terminated pid "));
    // The tool exits but a child of its keeps its output open.
    EXPECT_TRUE(failureText(UpdateProcess::run("/bin/sh", {"-c", "sleep 2 & exit 0"}, 0.3)).starts_with("sh did not finish within 0.3 s"));
    EXPECT_EQ(UpdateProcess::secondsText(30), "30.0");
    EXPECT_EQ(UpdateProcess::secondsText(2.5), "2.5");
    EXPECT_EQ(UpdateProcess::secondsText(60), "60.0");
}

}  // namespace
}  // namespace vazadar
