#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessTerminal.hpp"

using namespace vazadar;

namespace {

TEST(ProcessTerminalTest, StatFieldsAfterTheCommandName) {
    struct Case {
        const char* text;
        std::optional<ProcessTerminalStat> expected;
    };
    const Case cases[] = {
        {"42 (claude) S 7 42 40 34816 42 4194560 0", ProcessTerminalStat{42, 'S', 7, 42, 40, 34816, 42}},
        {"9 (a) b) (c) R 1 9 9 0 -1 0", ProcessTerminalStat{9, 'R', 1, 9, 9, 0, -1}},
        {"9 (x) S 1 9 9", std::nullopt},
        {"9 (x) S 1 9 9 -5 9", std::nullopt},
        {"9 x S 1 9 9 0 0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseProcessTerminalStat(c.text), c.expected) << c.text;
}

TEST(ProcessTerminalTest, OwnProcessAndDevices) {
    auto self = readProcessTerminalStat(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid, ::getpid());
    EXPECT_EQ(self->parentPID, ::getppid());
    EXPECT_TRUE(processAliveAndOwnedBy(::getpid(), effectiveUserID()));
    EXPECT_FALSE(processAliveAndOwnedBy(::getpid(), effectiveUserID() + 1));
    EXPECT_TRUE(readOwnedProcessEnvironment(::getpid(), effectiveUserID()));
    EXPECT_FALSE(readOwnedProcessEnvironment(::getpid(), effectiveUserID() + 1));
    EXPECT_FALSE(processOpenFilePaths(::getpid(), 64).empty());
    EXPECT_EQ(terminalDevicePath(0), std::nullopt);
    // Other character devices resolve through sysfs; telling terminals apart is the caller's.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_EQ(terminalDevicePath(static_cast<uint32_t>((major(null.st_rdev) << 8) | minor(null.st_rdev))), "/dev/null");
}

}  // namespace
