#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "VazadarPlatform/Process/ProcessSignal.hpp"

using namespace vazadar;

TEST(ProcessSignal, ProcessExists) {
    EXPECT_TRUE(processExists(::getpid()));
    EXPECT_TRUE(processExists(1));  // init: another user's process still exists
    EXPECT_FALSE(processExists(0));
    EXPECT_FALSE(processExists(-1));

    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(processExists(child));  // reaped
}
