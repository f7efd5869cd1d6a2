#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/UpdateAcknowledgement.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

TEST(UpdateAcknowledgement, WritesOnlyALaunchedFileDirectlyInTheUpdatesFolder) {
    TempFolder temp("ack");
    const auto updates = temp / "Updates";
    fs::create_directories(updates / "sub");
    fs::create_directories(temp / "elsewhere");
    fs::create_symlink(updates, temp / "updates-link");
    fs::create_symlink(temp / "elsewhere", updates / "escape");

    struct AckCase {
        fs::path path;
        bool written;
    };
    const std::vector<AckCase> cases = {
        {updates / "launched-1234", true},
        {temp / "updates-link" / "launched-via-link", true},  // resolves into the folder
        {updates / "sub" / ".." / "launched-dotdot", true},
        {temp / "elsewhere" / "launched-1234", false},
        {updates / "sub" / "launched-1234", false},
        {updates / "escape" / "launched-1234", false},
        {updates / "notlaunched-1234", false},
        {updates / "launched-", false},
        {updates / "launched-a b", false},
        {updates / "launched-$x", false},
        {"launched-relative", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateAcknowledgement::write(c.path, updates), c.written) << c.path;
        if (c.written) {
            EXPECT_EQ(readFile(c.path), "launched") << c.path;
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.path))) << c.path;
        }
    }
}

TEST(UpdateAcknowledgement, ALinkInPlaceOfTheFileIsReplacedNeverFollowed) {
    TempFolder temp("ack");
    const auto updates = temp / "Updates";
    fs::create_directories(updates);
    writeFile(temp / "victim", "keep");
    fs::create_symlink(temp / "victim", updates / "launched-7");
    EXPECT_TRUE(UpdateAcknowledgement::write(updates / "launched-7", updates));
    EXPECT_EQ(readFile(temp / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(updates / "launched-7"));
    EXPECT_EQ(readFile(updates / "launched-7"), "launched");
}

TEST(UpdateAcknowledgement, AMissingUpdatesFolderWritesNothing) {
    TempFolder temp("ack");
    EXPECT_FALSE(UpdateAcknowledgement::write(temp / "Updates" / "launched-1", temp / "Updates"));
    EXPECT_EQ(UpdateAcknowledgement::requested({"vazadar", "--update-ack", "/x/launched-1"}), fs::path("/x/launched-1"));
    EXPECT_EQ(UpdateAcknowledgement::requested({"vazadar", "--update-ack"}), std::nullopt);
}
