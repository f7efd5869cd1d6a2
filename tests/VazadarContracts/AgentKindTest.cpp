#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

TEST(AgentKindTest, ConstantsBuiltInsAndDisplayNames) {
    EXPECT_EQ(AgentKind::claudeCode.rawValue, "claude-code");
    EXPECT_EQ(AgentKind::kimiCode.rawValue, "kimi-code");
    const auto& builtIns = AgentKind::builtIns();
    ASSERT_EQ(builtIns.size(), 5u);
    EXPECT_EQ(builtIns[0], AgentKind::claudeCode);
    EXPECT_EQ(builtIns[1], AgentKind::codex);
    EXPECT_EQ(builtIns[2], AgentKind::zcode);
    EXPECT_EQ(builtIns[3], AgentKind::antigravity);
    EXPECT_EQ(builtIns[4], AgentKind::kimiCode);
    EXPECT_EQ(&AgentKind::builtIns(), &builtIns);

    EXPECT_EQ(AgentKind::claudeCode.displayName(), "Claude Code");
    EXPECT_EQ(AgentKind::codex.displayName(), "Codex");
    EXPECT_EQ(AgentKind::zcode.displayName(), "ZCode");
    EXPECT_EQ(AgentKind::antigravity.displayName(), "Antigravity");
    EXPECT_EQ(AgentKind::kimiCode.displayName(), "Kimi Code");
    EXPECT_EQ(AgentKind("Codex").displayName(), "Agent");
    EXPECT_EQ(AgentKind("com.example.tool").displayName(), "Agent");
    EXPECT_EQ(AgentKind(std::string(AgentKind::other)).displayName(), "Agent");
}

TEST(AgentKindTest, EmptyKind) {
    AgentKind empty("");
    EXPECT_EQ(empty.displayName(), "Agent");
    EXPECT_FALSE(empty.isExternal());
    EXPECT_FALSE(AgentKind::isValidExternalKind(empty.rawValue));
}

TEST(AgentKindTest, ValidExternalKindTable) {
    struct Case {
        std::string identifier;
        bool valid;
    };
    const std::string label60(60, 'a');
    const Case cases[] = {
        {"a.b", true},
        {"com.example.tool", true},
        {"com.example-corp.my-tool2", true},
        {"0.9", true},
        {label60 + ".abc", true},     // 64 bytes
        {label60 + ".abcd", false},   // 65 bytes
        {"ab", false},
        {"a.", false},
        {"claude-code", false},
        {"codex", false},
        {"zcode", false},
        {"antigravity", false},
        {"kimi-code", false},
        {"Com.example.tool", false},
        {"com.exa_mple", false},
        {".com.example", false},
        {"com.example.", false},
        {"-com.example", false},
        {"com.example-", false},
        {"com..example", false},
        {"com.-example", false},
        {"com-.example", false},
        {"com.ex--ample", false},
        {"com.example\n", false},
        {"com.ex ample", false},
        {std::string(kApplicationIdentifierPrefix) + ".tool", false},
        {std::string(kApplicationIdentifierPrefix) + "x.tool", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AgentKind::isValidExternalKind(c.identifier), c.valid) << c.identifier;
    }
    ASSERT_EQ((label60 + ".abc").size(), 64u);
}

TEST(AgentKindTest, IsExternalOnlyLooksForADot) {
    EXPECT_TRUE(AgentKind("Com.Example").isExternal());
    EXPECT_FALSE(AgentKind::isValidExternalKind("Com.Example"));
    EXPECT_TRUE(AgentKind(".").isExternal());
    EXPECT_FALSE(AgentKind::claudeCode.isExternal());
}

TEST(AgentKindTest, EqualityHashingAndJSON) {
    std::unordered_set<AgentKind> set{AgentKind::codex, "codex", "Codex"};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(std::hash<AgentKind>{}(AgentKind("codex")), std::hash<AgentKind>{}(AgentKind::codex));

    EXPECT_EQ(*encodeJSON(AgentKind("com.example/tool")), "\"com.example/tool\"");
    EXPECT_EQ(*decodeJSON<AgentKind>("\"\""), AgentKind(""));
    EXPECT_EQ(*decodeJSON<AgentKind>("\"anything goes\""), AgentKind("anything goes"));
    auto bad = decodeJSON<AgentKind>("5");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, DecodeError::Kind::typeMismatch);
}

}  // namespace
}  // namespace vazadar
