#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"
#include "tests/support/TempFolder.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;
using testing::writeFile;

TEST(ClaudeSubagentMetaTest, SanitizedLabel) {
    EXPECT_EQ(sanitizedLabel(JSON("Fix\tthe\nbu\u202Eild   now")), "Fix the build now");
    EXPECT_EQ(sanitizedLabel(JSON("\u2066a\u2069\u200Eb\u200F\u061Cc\u202A")), "abc");
    EXPECT_EQ(sanitizedLabel(JSON("bell\x07here\x1b!")), "bell here !");
    EXPECT_EQ(sanitizedLabel(JSON("  padded  ")), "padded");
    EXPECT_FALSE(sanitizedLabel(JSON(" \t\n ")));
    EXPECT_FALSE(sanitizedLabel(JSON(42)));
    EXPECT_FALSE(sanitizedLabel(JSON(nullptr)));
    EXPECT_FALSE(sanitizedLabel(JSON::array()));
    EXPECT_EQ(sanitizedLabel(JSONValue("a\nb\u200F")), "a b");
    EXPECT_FALSE(sanitizedLabel(JSONValue(3.0)));
    EXPECT_FALSE(sanitizedLabel(JSONValue()));

    std::string hundred(100, 'a');
    auto cut = sanitizedLabel(JSON(hundred));
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, std::string(79, 'a') + "\u2026");
    EXPECT_EQ(sanitizedLabel(JSON(std::string(80, 'b'))), std::string(80, 'b'));
    // Characters, not bytes: 80 accented letters fit.
    std::string accented;
    for (int i = 0; i < 80; ++i) accented += "e\u0301";
    EXPECT_EQ(sanitizedLabel(JSON(accented)), accented);
}

TEST(ClaudeSubagentMetaTest, DecodingMetaData) {
    auto meta = ClaudeSubagentMeta::fromData(
        R"({"description":"Explore\nthe repo","agentType":"Explore\nagent","model":"claude-opus-4-1","workflowPhase":"  plan ","other":1})", "r1");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->description, "Explore the repo");
    EXPECT_EQ(meta->agentType, "Explore\nagent");
    EXPECT_EQ(meta->model, "claude-opus-4-1");
    EXPECT_EQ(meta->workflowPhase, "plan");
    EXPECT_EQ(meta->workflowRunID, "r1");

    auto empty = ClaudeSubagentMeta::fromData("{}", "r2");
    EXPECT_EQ(empty, (ClaudeSubagentMeta{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "r2"}));
    EXPECT_FALSE(ClaudeSubagentMeta::fromData(R"({"agentType":""})", std::nullopt)->agentType);
    EXPECT_EQ(ClaudeSubagentMeta::fromData(R"({"agentType":"general-purpose"})", std::nullopt)->agentType, "general-purpose");
    EXPECT_TRUE(isGenericAgentType("general-purpose"));
    EXPECT_TRUE(isGenericAgentType("workflow-subagent"));
    EXPECT_FALSE(isGenericAgentType("Explore"));
    EXPECT_FALSE(ClaudeSubagentMeta::fromData("[]", std::nullopt));
    EXPECT_FALSE(ClaudeSubagentMeta::fromData("{", std::nullopt));
    EXPECT_FALSE(ClaudeSubagentMeta::fromData(std::string(70, '[') + std::string(70, ']'), std::nullopt));
}

// A meta file of exactly `size` bytes.
std::string metaOfSize(size_t size, std::string_view description) {
    std::string head = R"({"description":")" + std::string(description) + R"(","pad":")";
    return head + std::string(size - head.size() - 2, ' ') + "\"}";
}

TEST(ClaudeSubagentMetaTest, LoadingFromTheSessionFolder) {
    TempFolder temp;
    auto session = temp.path() / "s1";
    auto subagents = session / "subagents";
    auto workflows = subagents / "workflows";
    writeFile(workflows / "r2" / "agent-a.meta.json", R"({"description":"from r2"})");
    writeFile(workflows / "r1" / "agent-a.meta.json", R"({"description":"from r1"})");
    auto a = ClaudeSubagentMeta::load("a", session);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->description, "from r1");
    EXPECT_EQ(a->workflowRunID, "r1");

    writeFile(subagents / "agent-a.meta.json", R"({"description":"direct"})");
    a = ClaudeSubagentMeta::load("a", session);
    EXPECT_EQ(a->description, "direct");
    EXPECT_FALSE(a->workflowRunID);

    // Too large, broken or not an object: passed over.
    writeFile(subagents / "agent-b.meta.json", metaOfSize(65'537, "too big"));
    writeFile(workflows / "r1" / "agent-b.meta.json", "[1]");
    writeFile(workflows / "r2" / "agent-b.meta.json", metaOfSize(65'536, "just fits"));
    auto b = ClaudeSubagentMeta::load("b", session);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->description, "just fits");
    EXPECT_EQ(b->workflowRunID, "r2");

    // A link is not read.
    writeFile(temp.path() / "real.json", R"({"description":"linked"})");
    std::filesystem::create_symlink(temp.path() / "real.json", subagents / "agent-c.meta.json");
    EXPECT_FALSE(ClaudeSubagentMeta::load("c", session));

    for (std::string bad : {std::string(), std::string(".a"), std::string("x/a")}) EXPECT_FALSE(ClaudeSubagentMeta::load(bad, session)) << bad;
    EXPECT_FALSE(ClaudeSubagentMeta::load("a", temp.path() / "nowhere"));
}

TEST(ClaudeSubagentMetaTest, ModelDisplayNames) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"claude-opus-4-1", "Opus"},
        {"claude-3-5-haiku", "Haiku"},
        {"claude-sonnet-4-5[1m]", "Sonnet"},
        {"4-5", std::nullopt},
        {"claude-4-5-20250101", std::nullopt},
        {"opus", "Opus"},
        {"claude--sonnet", "Sonnet"},
        {"claude-x1-y2", std::nullopt},
        {"[opus]", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [model, expected] : cases) EXPECT_EQ(claudeModelDisplayName(model), expected) << model.value_or("<none>");
}

}  // namespace
}  // namespace vazadar
