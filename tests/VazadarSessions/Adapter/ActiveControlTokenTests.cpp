// The control token held by the running application: renewed at each tracking start,
// released only while the file still holds it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>

#include "VazadarSessions/Adapter/ActiveControlToken.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class ActiveControlTokenTest : public ::testing::Test {
protected:
    TempFolder root_{"vzact"};
    fs::path run_ = root_ / "run";
    std::string socket_ = (run_ / "hooks.sock").string();
    fs::path file_ = run_ / "control.token";
};

TEST_F(ActiveControlTokenTest, RenewWritesANewTokenAndReleaseRemovesIt) {
    ActiveControlToken active({root_.path()}, [next = 0](std::span<unsigned char> out) mutable {
        for (auto& byte : out) byte = static_cast<unsigned char>(next);
        ++next;
        return true;
    });
    auto first = active.renew(socket_);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(testing::readFile(file_), *first);
    EXPECT_EQ(active.file(), file_);

    auto second = active.renew(socket_);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(testing::readFile(file_), *second);
    EXPECT_EQ(active.token(), *second);

    active.release();
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_FALSE(active.token());
    active.release();  // nothing held: nothing happens
}

TEST_F(ActiveControlTokenTest, ReleaseLeavesAFileAnotherProcessWrote) {
    ActiveControlToken active({root_.path()}, [](std::span<unsigned char> out) {
        for (auto& byte : out) byte = 7;
        return true;
    });
    ASSERT_TRUE(active.renew(socket_));
    testing::writeFile(file_, std::string(64, 'f'));
    active.release();
    EXPECT_EQ(testing::readFile(file_), std::string(64, 'f'));
}

TEST_F(ActiveControlTokenTest, FailuresLeaveNoTokenHeld) {
    // The secure source fails: no token and no file, and the previous one is gone.
    bool sourceWorks = true;
    ActiveControlToken active({root_.path()}, [&](std::span<unsigned char> out) {
        for (auto& byte : out) byte = 1;
        return sourceWorks;
    });
    ASSERT_TRUE(active.renew(socket_));
    sourceWorks = false;
    auto failed = active.renew(socket_);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "No secure random bytes were available, so no control token was made.");
    EXPECT_FALSE(active.token());
    EXPECT_FALSE(fs::exists(file_));

    // The socket's folder is not ours and others may write to it.
    sourceWorks = true;
    const fs::path shared = root_ / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    ActiveControlToken elsewhere({}, [](std::span<unsigned char> out) {
        for (auto& byte : out) byte = 2;
        return true;
    });
    auto refused = elsewhere.renew((shared / "hooks.sock").string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "The adapter API discovery file could not be written: " + shared.string() + " can be written by other users");
    EXPECT_FALSE(elsewhere.token());
    EXPECT_FALSE(fs::exists(shared / "control.token"));
}

}  // namespace
}  // namespace vazadar
