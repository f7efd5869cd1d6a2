#include "VazadarPlatform/Process/ProcessLiveness.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "VazadarPlatform/Process/ChildSpawn.hpp"

namespace vazadar {
namespace {

TEST(ProcessLivenessTest, FollowsOneProcessToItsEnd) {
    auto pid = ChildSpawn::spawn("/bin/sleep", {"60"}, std::nullopt, -1, -1, -1);
    ASSERT_TRUE(pid.has_value());
    const ProcessLiveness liveness(*pid);
    EXPECT_TRUE(liveness.isRunning());
    ::kill(*pid, SIGKILL);
    ::waitpid(*pid, nullptr, 0);
    EXPECT_FALSE(liveness.isRunning());
    EXPECT_FALSE(ProcessLiveness(*pid).isRunning());
    EXPECT_FALSE(ProcessLiveness(0).isRunning());
    EXPECT_TRUE(ProcessLiveness(::getpid()).isRunning());
}

}  // namespace
}  // namespace vazadar
