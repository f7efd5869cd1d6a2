#include <gtest/gtest.h>

#include <random>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeWorkflowName.hpp"
#include "tests/support/TempFolder.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

using testing::TempFolder;
using testing::writeFile;

std::string jsonString(std::string_view text) { return JSON(std::string(text)).dump(); }

// A user line whose tool result names the run, with optional extras.
std::string toolResultLine(std::string_view resultText, std::string_view toolUseID = "toolu_1", std::string_view toolUseResult = {},
                           std::string_view cwd = {}) {
    std::string line = R"({"type":"user",)";
    if (!cwd.empty()) line += R"("cwd":)" + jsonString(cwd) + ",";
    line += R"("message":{"role":"user","content":[{"type":"tool_result","tool_use_id":")" + std::string(toolUseID) +
            R"(","content":[{"type":"text","text":)" + jsonString(resultText) + "}]}]}";
    if (!toolUseResult.empty()) line += R"(,"toolUseResult":)" + std::string(toolUseResult);
    return line + "}\n";
}

std::string toolUseLine(std::string_view id, std::string_view input) {
    return R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":")" + std::string(id) + R"(","name":"Workflow","input":)" +
           std::string(input) + "}]}}\n";
}

class ClaudeWorkflowNameTest : public ::testing::Test {
protected:
    ClaudeWorkflowNameTest() {
        config = home.path() / ".claude";
        project = config / "projects" / "-work";
        session = project / "s1";
        transcript = project / "s1.jsonl";
        std::filesystem::create_directories(session);
        workdir = home.path() / "work";
        std::filesystem::create_directories(workdir);
    }

    TempFolder home;
    std::filesystem::path config, project, session, transcript, workdir;
};

TEST(ClaudeWorkflowScriptTest, MetaNameExpression) {
    EXPECT_EQ(scriptMetaName("export const meta = { name: 'Nightly build' };"), "Nightly build");
    EXPECT_EQ(scriptMetaName("export  const\tmeta={\n  description: 'x',\n  name : \"Bob's review\"\n}"), "Bob's review");
    EXPECT_FALSE(scriptMetaName("export const meta = { name: 'broken\nname' }"));
    EXPECT_FALSE(scriptMetaName("export const meta = { rename: 'x' }"));
    EXPECT_FALSE(scriptMetaName("const meta = { name: 'x' }"));
    EXPECT_FALSE(scriptMetaName("export const meta = { name: '' }"));
    EXPECT_EQ(scriptMetaName("export const meta = { name: '  spaced\tout  ' }"), "spaced out");
    // The gap after the brace is bounded to 8,192 characters.
    std::string near = "export const meta = {" + std::string(8000, ' ') + "name: 'near' }";
    EXPECT_EQ(scriptMetaName(near), "near");
    std::string far = "export const meta = {" + std::string(8193, ' ') + "name: 'far' }";
    EXPECT_FALSE(scriptMetaName(far));
    // Only the first 8,192 bytes are searched.
    std::string late = "// " + std::string(8180, 'x') + "\nexport const meta = { name: 'late' }";
    EXPECT_FALSE(scriptMetaName(late));
    // Invalid bytes are repaired rather than refused.
    EXPECT_EQ(scriptMetaName("\xff\xfe export const meta = { name: 'ok' }"), "ok");
}

TEST(ClaudeWorkflowScriptTest, HostileScriptTextEndsWithoutAName) {
    // Many openings and unclosed names: the engine gives up or finds nothing, never crashes.
    std::string text;
    while (text.size() < 8192) text += "export const meta = { name: 'a name: \"b\n";
    EXPECT_FALSE(scriptMetaName(text));
    std::string spaces = "export const meta = {" + std::string(9000, '\n');
    EXPECT_FALSE(scriptMetaName(spaces));
}

TEST(ClaudeWorkflowScriptTest, ScriptFilePath) {
    EXPECT_EQ(scriptFilePath("Started.\nScript file:  /w/flow.js \t\nRun ID: r1"), "/w/flow.js");
    EXPECT_EQ(scriptFilePath("a\u2028Script file: /x.js\u2029"), "/x.js");
    EXPECT_EQ(scriptFilePath("Script file: /a.js\rScript file: /b.js"), "/a.js");
    EXPECT_FALSE(scriptFilePath("  Script file: /indented.js"));
    EXPECT_FALSE(scriptFilePath("nothing here"));
}

TEST_F(ClaudeWorkflowNameTest, RunFile) {
    auto runs = session / "workflows";
    writeFile(runs / "r1.json", R"({"workflowName":"  Deploy\u202e it  ","script":"export const meta = { name: 'Script' }"})");
    EXPECT_EQ(claudeWorkflowName("r1", session), "Deploy it");
    writeFile(runs / "r2.json", R"({"workflowName":"   ","script":"export const meta = { name: 'From script' }"})");
    EXPECT_EQ(claudeWorkflowName("r2", session), "From script");
    writeFile(runs / "r3.json", R"({"workflowName":7})");
    EXPECT_FALSE(claudeWorkflowName("r3", session));
    writeFile(runs / "r4.json", std::string(1'048'577, ' '));
    EXPECT_FALSE(claudeWorkflowName("r4", session));
    for (std::string bad : {std::string(".r1"), std::string("x/r1"), std::string()}) EXPECT_FALSE(claudeWorkflowName(bad, session)) << bad;
}

TEST_F(ClaudeWorkflowNameTest, TranscriptMatchesOnlyTheWholeRunLine) {
    std::string content;
    content += toolResultLine("Run ID: r10", "t0", R"({"workflowName":"Wrong run"})");
    content += toolResultLine("Run ID: r1 is inline", "t0", R"({"workflowName":"Not a whole line"})");
    content += R"({"type":"assistant","note":"Run ID: r1","message":{"content":[]}})" "\n";
    content += toolResultLine("Launched.\nRun ID: r1 \t", "t1", R"({"workflowName":"Right run"})");
    writeFile(transcript, content);
    EXPECT_EQ(claudeWorkflowName("r1", session), "Right run");
    EXPECT_EQ(claudeWorkflowName("r10", session), "Wrong run");
    EXPECT_FALSE(claudeWorkflowName("r2", session));
}

TEST_F(ClaudeWorkflowNameTest, OverlongLineIsSkipped) {
    std::string big = R"({"type":"user","pad":")" + std::string(5 * 1024 * 1024, 'x') + R"(","message":{"content":[{"type":"tool_result","content":"Run ID: r1"}]},"toolUseResult":{"workflowName":"Too big"}})" "\n";
    writeFile(transcript, big + toolResultLine("Run ID: r1", "t1", R"({"workflowName":"Later"})"));
    EXPECT_EQ(claudeWorkflowName("r1", session), "Later");
}

TEST_F(ClaudeWorkflowNameTest, ToolCallScriptAndScriptPathsInOrder) {
    // The tool call's own script wins over paths.
    std::string content = toolUseLine("t1", R"({"script":"export const meta = { name: 'Inline' }","scriptPath":"/nope.js"})");
    content += toolResultLine("Run ID: r1", "t1");
    writeFile(transcript, content);
    EXPECT_EQ(claudeWorkflowName("r1", session), "Inline");

    // No meta object in the call's script: "Script file:" first, then toolUseResult, then input.
    writeFile(workdir / "a.js", "export const meta = { name: 'From result text' }");
    writeFile(workdir / "b.js", "export const meta = { name: 'From toolUseResult' }");
    writeFile(workdir / "c.js", "export const meta = { name: 'From input' }");
    auto input = R"x({"script":"run()","scriptPath":")x" + (workdir / "c.js").string() + "\"}";
    auto result = R"({"scriptPath":")" + (workdir / "b.js").string() + "\"}";
    writeFile(transcript, toolUseLine("t1", input) + toolResultLine("Script file: " + (workdir / "a.js").string() + "\nRun ID: r1", "t1", result));
    EXPECT_EQ(claudeWorkflowName("r1", session, workdir), "From result text");

    writeFile(transcript, toolUseLine("t1", input) + toolResultLine("Script file: a.js\nRun ID: r1", "t1", result));
    EXPECT_EQ(claudeWorkflowName("r1", session, workdir), "From toolUseResult");

    writeFile(transcript, toolUseLine("t1", input) + toolResultLine("Run ID: r1", "t1"));
    EXPECT_EQ(claudeWorkflowName("r1", session, workdir), "From input");
}

TEST_F(ClaudeWorkflowNameTest, ScriptPathsAreOpenedOnlyUnderTheWorkingOrConfigFolder) {
    TempFolder outside;
    writeFile(outside.path() / "evil.js", "export const meta = { name: 'Outside' }");
    writeFile(workdir / "ok.js", "export const meta = { name: 'Inside' }");
    writeFile(config / "workflows" / "cfg.js", "export const meta = { name: 'Config' }");
    std::filesystem::create_symlink(outside.path() / "evil.js", workdir / "link.js");
    std::filesystem::create_directory_symlink(outside.path(), workdir / "linkdir");

    auto nameFor = [&](const std::filesystem::path& script, std::optional<std::filesystem::path> cwd) {
        writeFile(transcript, toolResultLine("Script file: " + script.string() + "\nRun ID: r1", "t1", {},
                                             cwd ? cwd->string() : std::string()));
        return claudeWorkflowName("r1", session);
    };
    EXPECT_EQ(nameFor(workdir / "ok.js", workdir), "Inside");
    EXPECT_FALSE(nameFor(workdir / "ok.js", std::nullopt));
    EXPECT_EQ(nameFor(config / "workflows" / "cfg.js", std::nullopt), "Config");
    EXPECT_FALSE(nameFor(outside.path() / "evil.js", workdir));
    EXPECT_FALSE(nameFor(workdir / "link.js", workdir));
    EXPECT_FALSE(nameFor(workdir / "linkdir" / "evil.js", workdir));
    EXPECT_FALSE(nameFor(workdir / ".." / "work" / ".." / ".." / "evil.js", workdir));
    EXPECT_FALSE(nameFor("/proc/self/environ", std::filesystem::path("/")));
    EXPECT_FALSE(nameFor("/dev/zero", std::filesystem::path("/")));
    std::filesystem::remove(workdir / "ok.js");
    ASSERT_EQ(::mkfifo((workdir / "ok.js").c_str(), 0600), 0);
    EXPECT_FALSE(nameFor(workdir / "ok.js", workdir));
}

TEST(ClaudeChunkedSearchTest, FindsPatternsAcrossChunkBoundaries) {
    TempFolder temp;
    auto file = temp.path() / "t.jsonl";
    std::mt19937 random(7);
    std::string content;
    for (int i = 0; i < 400; ++i) {
        size_t length = random() % 90;
        for (size_t j = 0; j < length; ++j) content += static_cast<char>('a' + random() % 3);
        if (random() % 4 == 0) content += "Run ID: r1";
        content += '\n';
    }
    content += "tail Run ID: r1 without feed";
    writeFile(file, content);
    auto handle = openRegularFileForReading(file);
    ASSERT_TRUE(handle);
    const std::string pattern = "Run ID: r1";
    for (size_t chunk : {1, 7, 16, 64, 1000, 1 << 20}) {
        ChunkedFileSearch search(*handle, content.size(), chunk);
        uint64_t from = 0;
        size_t expectedFrom = 0;
        while (true) {
            size_t expected = content.find(pattern, expectedFrom);
            auto range = search.lineRange(pattern, from, 1 << 20);
            if (expected == std::string::npos) {
                EXPECT_FALSE(range) << chunk;
                break;
            }
            ASSERT_TRUE(range) << chunk;
            size_t begin = content.rfind('\n', expected);
            begin = begin == std::string::npos ? 0 : begin + 1;
            size_t end = content.find('\n', expected);
            if (end == std::string::npos) end = content.size();
            EXPECT_EQ(*range, (ChunkedFileSearch::LineRange{begin, end})) << chunk;
            from = range->end;
            expectedFrom = end;
        }
    }
}

TEST(ClaudeChunkedSearchTest, LongLinesAndTruncation) {
    TempFolder temp;
    auto file = temp.path() / "t.jsonl";
    std::string content = "short\n" + std::string(5000, 'x') + "needle" + std::string(10, 'y') + "\nend\n";
    writeFile(file, content);
    auto handle = openRegularFileForReading(file);
    ChunkedFileSearch search(*handle, content.size(), 256);
    auto range = search.lineRange("needle", 0, 1000);
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->longerThan(1000));
    EXPECT_EQ(range->end, content.size() - 5);
    auto whole = search.lineRange("needle", 0, 1'000'000);
    EXPECT_EQ(whole->begin, 6u);
    EXPECT_FALSE(whole->longerThan(1'000'000));

    // The file shrinks under the search: it ends early, without a fault.
    std::filesystem::resize_file(file, 100);
    EXPECT_FALSE(search.find("needle", 0));
    EXPECT_FALSE(search.read(0, content.size()));
}

}  // namespace
}  // namespace vazadar
