#include "VazadarPlatform/Base/UniqueFD.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vazadar {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFD, ClosesOnceOnResetMoveAndDestruction) {
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        UniqueFD owner(raw);
        UniqueFD moved(std::move(owner));
        EXPECT_FALSE(owner.valid());
        EXPECT_EQ(moved.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    UniqueFD owner(a);
    owner.reset(b);
    EXPECT_FALSE(isOpen(a));
    EXPECT_TRUE(isOpen(b));
    UniqueFD other(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int c = other.get();
    owner = std::move(other);
    EXPECT_FALSE(isOpen(b));
    EXPECT_EQ(owner.get(), c);
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(isOpen(c));
    EXPECT_EQ(owner.close(), 0);
}

TEST(UniqueFD, ReleaseHandsOverWithoutClosing) {
    UniqueFD owner(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int raw = owner.release();
    EXPECT_FALSE(owner);
    EXPECT_TRUE(isOpen(raw));
    ::close(raw);
}

}  // namespace
}  // namespace vazadar
