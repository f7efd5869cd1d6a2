#include <gtest/gtest.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeFolders.hpp"
#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using Evidence = ClaudeSubagentLifecycle::Evidence;
using testing::assistantLine;
using testing::TempFolder;
using testing::userTextLine;
using testing::userToolResultLine;
using testing::writeFile;

TEST(ClaudeFoldersTest, ConfigDirectory) {
    EXPECT_EQ(claudeConfigDirectory({}, "/home/u"), std::filesystem::path("/home/u/.claude"));
    EXPECT_EQ(claudeConfigDirectory({{"CLAUDE_CONFIG_DIR", ""}}, "/home/u"), std::filesystem::path("/home/u/.claude"));
    EXPECT_EQ(claudeConfigDirectory({{"CLAUDE_CONFIG_DIR", "~/cfg "}}, "/home/u"), std::filesystem::path("~/cfg "));
    EXPECT_EQ(claudeConfigDirectory({{"CLAUDE_CONFIG_DIR", "/opt/claude"}}, "/home/u"), std::filesystem::path("/opt/claude"));
}

TEST(ClaudeFoldersTest, TranscriptLookup) {
    TempFolder home;
    auto config = home.path() / ".claude";
    auto projects = config / "projects";
    writeFile(projects / "-home-u-a" / "other.jsonl", "{}\n");
    writeFile(projects / "-home-u-b" / "s1.jsonl", "{}\n");
    // A project entry that is a link to a folder holding the transcript is not followed.
    writeFile(home.path() / "elsewhere" / "s2.jsonl", "{}\n");
    std::filesystem::create_directory_symlink(home.path() / "elsewhere", projects / "linked");
    // A transcript that is itself a link is not a transcript.
    std::filesystem::create_symlink(projects / "-home-u-b" / "s1.jsonl", projects / "-home-u-a" / "s3.jsonl");

    EXPECT_EQ(claudeTranscriptURL("s1", config), projects / "-home-u-b" / "s1.jsonl");
    EXPECT_FALSE(claudeTranscriptURL("s2", config));
    EXPECT_FALSE(claudeTranscriptURL("s3", config));
    EXPECT_FALSE(claudeTranscriptURL("missing", config));
    for (std::string bad : {std::string(".s1"), std::string("a/s1"), std::string(256, 'x'), std::string()}) EXPECT_FALSE(claudeTranscriptURL(bad, config)) << bad;

    // The projects folder itself must not be a link.
    TempFolder other;
    std::filesystem::create_directory_symlink(projects, other.path() / "projects");
    EXPECT_FALSE(claudeTranscriptURL("s1", other.path()));
}

TEST(ClaudeFoldersTest, TranscriptEvidence) {
    TempFolder temp;
    auto file = temp.path() / "agent-a1.jsonl";
    struct Case {
        std::string name;
        std::string content;
        bool interruptionsOnly;
        std::optional<std::string> agent;
        Evidence expected;
    };
    const std::string tail = userTextLine("start");
    const Case cases[] = {
        {"end turn with a tool call", tail + assistantLine("u", "t", "end_turn", "Bash"), false, {}, Evidence::running},
        {"end turn", tail + assistantLine("u", "t"), false, {}, Evidence::completed},
        {"end turn, interruptions only", tail + assistantLine("u", "t"), true, {}, Evidence::running},
        {"other stop reason", tail + assistantLine("u", "t", "max_tokens"), false, {}, Evidence::running},
        {"interrupted", assistantLine("u", "t") + userTextLine("[Request interrupted by user]"), true, {}, Evidence::completed},
        {"interrupted for tool use", userTextLine("[Request interrupted by user for tool use]"), false, {}, Evidence::completed},
        {"marker with a trailing blank", userTextLine("[Request interrupted by user] "), false, {}, Evidence::running},
        {"marker in a text block",
         R"({"type":"user","message":{"content":[{"type":"text","text":"[Request interrupted by user]"}]}})" "\n", true, {},
         Evidence::completed},
        {"tool result ending the turn", userToolResultLine(true), false, {}, Evidence::completed},
        {"tool result ending the turn, interruptions only", userToolResultLine(true), true, {}, Evidence::running},
        {"tool result", userToolResultLine(false), false, {}, Evidence::running},
        {"user without message", R"({"type":"user"})" "\n", false, {}, Evidence::running},
        {"nothing deciding", R"({"type":"progress"})" "\nnot json\n", false, {}, Evidence::unknown},
        {"unterminated last line is not read", assistantLine("u", "t", "end_turn", "Bash") + R"({"type":"user","message":{"content":"[Request interrupted by user]"}})",
         false, {}, Evidence::running},
        {"other agent's lines are skipped",
         assistantLine("u", "t") + R"({"type":"user","agentId":"b2","message":{"content":"more"}})" "\n", false, std::string("a1"),
         Evidence::completed},
        {"own agent's line decides",
         assistantLine("u", "t") + R"({"type":"user","agentId":"a1","message":{"content":"more"}})" "\n", false, std::string("a1"),
         Evidence::running},
    };
    for (const auto& c : cases) {
        writeFile(file, c.content);
        EXPECT_EQ(ClaudeTranscript::transcriptEvidence(file, c.agent, c.interruptionsOnly), c.expected) << c.name;
    }
    EXPECT_EQ(ClaudeTranscript::transcriptEvidence(temp.path() / "missing.jsonl", std::nullopt, false), Evidence::unknown);
    auto link = temp.path() / "link.jsonl";
    writeFile(file, assistantLine("u", "t"));
    std::filesystem::create_symlink(file, link);
    EXPECT_EQ(ClaudeTranscript::transcriptEvidence(link, std::nullopt, false), Evidence::unknown);
}

}  // namespace
}  // namespace vazadar
