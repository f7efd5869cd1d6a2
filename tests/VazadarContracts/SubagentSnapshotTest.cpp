#include <gtest/gtest.h>

#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

SubagentSnapshot running(std::optional<Date> startedAt = std::nullopt) {
    return SubagentSnapshot::make("agent-1", "claude-code/local/s1", "Explorer", std::nullopt, SessionActivity::tool,
                                  Date{100}, startedAt, "Read", ToolKind::read, std::nullopt, std::nullopt, Date{110},
                                  std::nullopt, 2, false, std::nullopt);
}

TEST(SubagentSnapshotTest, UidJoinsParentAndId) {
    auto s = running();
    EXPECT_EQ(s.uid(), "claude-code/local/s1/agent-1");
    s.parentUID = "";
    EXPECT_EQ(s.uid(), "/agent-1");
    s.id = "a/b";
    EXPECT_EQ(s.uid(), "/a/b");
}

TEST(SubagentSnapshotTest, StartedAtFallsBackToActivitySince) {
    EXPECT_EQ(running().startedAt, Date{100});
    EXPECT_EQ(running(Date{500}).startedAt, Date{500});
    EXPECT_EQ(SubagentSnapshot::doneLingerSeconds, 30.0);
}

TEST(SubagentSnapshotTest, JSONForm) {
    auto s = running();
    auto text = *encodeJSON(s);
    EXPECT_EQ(text,
              R"({"activity":"tool","activitySince":100,"id":"agent-1","isBackground":false,"lastActivityAt":110,"name":"Explorer","parentUID":"claude-code/local/s1","slot":2,"startedAt":100,"toolKind":"read","toolLabel":"Read"})");
    EXPECT_EQ(*decodeJSON<SubagentSnapshot>(text), s);

    s.doneAt = Date{120};
    s.activity = SessionActivity::done;
    s.detail = "find files";
    auto back = decodeJSON<SubagentSnapshot>(*encodeJSON(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_EQ(toJSON(s)["doneAt"], 120);

    auto withNull = decodeJSON<SubagentSnapshot>(
        R"({"activity":"idle","activitySince":1,"id":"a","isBackground":true,"lastActivityAt":1,"name":"n","parentUID":"p","slot":0,"startedAt":1,"doneAt":null,"uid":"ignored"})");
    ASSERT_TRUE(withNull);
    EXPECT_FALSE(withNull->doneAt);
}

TEST(SubagentSnapshotTest, DecodingFailures) {
    const std::string all =
        R"("activity":"idle","activitySince":1,"id":"a","lastActivityAt":1,"name":"n","parentUID":"p","startedAt":1)";
    EXPECT_FALSE(decodeJSON<SubagentSnapshot>("{" + all + R"(,"isBackground":true})"));
    EXPECT_FALSE(decodeJSON<SubagentSnapshot>("{" + all + R"(,"slot":0})"));
    auto badTool = decodeJSON<SubagentSnapshot>("{" + all + R"(,"slot":0,"isBackground":true,"toolKind":"hammer"})");
    ASSERT_FALSE(badTool);
    EXPECT_EQ(badTool.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_EQ(codingPathString(badTool.error().codingPath), "toolKind");
    auto noStart = decodeJSON<SubagentSnapshot>(
        R"({"activity":"idle","activitySince":1,"id":"a","lastActivityAt":1,"name":"n","parentUID":"p","slot":0,"isBackground":true})");
    ASSERT_FALSE(noStart);
    EXPECT_EQ(noStart.error().kind, DecodeError::Kind::keyNotFound);
}

TEST(SubagentSnapshotTest, EqualityCoversSlotAndBackground) {
    auto a = running();
    auto b = a;
    b.slot = 3;
    EXPECT_NE(a, b);
    auto c = a;
    c.isBackground = true;
    EXPECT_NE(a, c);
    EXPECT_EQ(hashValue(a), hashValue(running()));
}

}  // namespace
}  // namespace vazadar
