#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unordered_set>

#include "VazadarSessions/Records/SessionFileRevision.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(SessionKeyTest, EqualityHashAndOrder) {
    SessionKey local{"claude-code", "local", "s1"};
    SessionKey remote{"claude-code", "devbox", "s1"};
    EXPECT_NE(local, remote);
    std::unordered_set<SessionKey> set{local, remote, local};
    EXPECT_EQ(set.size(), 2u);

    std::set<SessionKey> sorted{{"codex", "a", "a"}, {"claude-code", "zz", "zz"}, {"claude-code", "local", "b"},
                                {"claude-code", "local", "a"}};
    std::vector<SessionKey> order(sorted.begin(), sorted.end());
    EXPECT_EQ(order[0], (SessionKey{"claude-code", "local", "a"}));
    EXPECT_EQ(order[1], (SessionKey{"claude-code", "local", "b"}));
    EXPECT_EQ(order[2], (SessionKey{"claude-code", "zz", "zz"}));
    EXPECT_EQ(order[3], (SessionKey{"codex", "a", "a"}));
    EXPECT_FALSE(local < local);
    EXPECT_FALSE(local > local);
}

TEST(SessionRecordTest, NewRecordIsIdleWithEmptyFields) {
    Date now{1000};
    SessionRecord r(SessionKey{"claude-code", "local", "abc"}, now);
    EXPECT_EQ(r.firstSeenAt, now);
    EXPECT_EQ(r.lastEventAt, now);
    EXPECT_EQ(r.activitySince, now);
    EXPECT_EQ(r.activity, SessionActivity::idle);
    EXPECT_FALSE(r.receivesHooks);
    EXPECT_TRUE(r.openTools.empty());
    EXPECT_TRUE(r.subagents.empty());
    EXPECT_FALSE(r.permission);
    EXPECT_EQ(secondsText(Date{1000}), "1000.0");
    EXPECT_EQ(secondsText(Date{800000000}), "800000000.0");
    EXPECT_EQ(secondsText(Date{1000.25}), "1000.25");
}

TEST(SessionFileRevisionTest, RegularFilesOnly) {
    testing::TempFolder temp;
    auto file = temp.path() / "a.json";
    testing::writeFile(file, "hello");
    auto rev = SessionFileRevision::read(file, true);
    ASSERT_TRUE(rev);
    EXPECT_EQ(rev->size, 5);
    EXPECT_TRUE(S_ISREG(rev->mode));

    EXPECT_FALSE(SessionFileRevision::read(temp.path(), true));             // a folder
    EXPECT_FALSE(SessionFileRevision::read(temp.path() / "missing", true));  // missing
    ASSERT_EQ(::mkfifo((temp.path() / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(SessionFileRevision::read(temp.path() / "pipe", true));

    std::filesystem::create_symlink(file, temp.path() / "link");
    EXPECT_EQ(SessionFileRevision::read(temp.path() / "link", true), rev);
    EXPECT_FALSE(SessionFileRevision::read(temp.path() / "link", false));
}

TEST(SessionFileRevisionTest, SameSizeRewriteWithinASecondIsANewRevision) {
    testing::TempFolder temp;
    auto file = temp.path() / "a.json";
    testing::writeFile(file, "aaaa");
    ASSERT_TRUE(testing::setModificationTime(file, 1700000000, 100));
    auto first = SessionFileRevision::read(file, true);
    testing::writeFile(file, "bbbb");
    ASSERT_TRUE(testing::setModificationTime(file, 1700000000, 200));
    auto second = SessionFileRevision::read(file, true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size, second->size);
    EXPECT_EQ(first->modifiedSeconds, second->modifiedSeconds);
    EXPECT_NE(first, second);

    // A replacement by rename changes the inode.
    testing::writeFile(temp.path() / "tmp", "cccc");
    std::filesystem::rename(temp.path() / "tmp", file);
    auto third = SessionFileRevision::read(file, true);
    ASSERT_TRUE(third);
    EXPECT_NE(third->inode, second->inode);
}

}  // namespace
}  // namespace vazadar
