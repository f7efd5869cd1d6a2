#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Codex/CodexHooksFile.hpp"

using namespace vazadar;

namespace {

CodexEnvironment environment() {
    CodexEnvironment env;
    env.codexHome = "/home/a/.codex";
    env.supportDirectory = "/home/a/.local/share/Vazadar";
    return env;
}

CodexHooksFile::Commands commands() {
    CodexHooksFile::Commands out;
    for (const auto& e : HookEventName::codexEvents())
        out[e.rawValue] = "\"/home/a/.local/share/Vazadar/bin/vazadar-codex-hook\" " + e.rawValue;
    return out;
}

std::string install(const std::string& bytes) {
    auto removed = CodexHooksFile::removingOwnGroups(bytes, environment());
    EXPECT_TRUE(removed) << bytes;
    auto merged = CodexHooksFile::merging(*removed, commands(), {});
    EXPECT_TRUE(merged) << bytes;
    return merged.value_or("");
}

const std::string otherGroup = R"({"hooks": [{"type": "command", "command": "/opt/other/notify Stop"}]})";
const std::string siblingGroup =
    R"({"hooks": [{"type": "command", "command": "\"/home/a/.local/share/Vazadar Enterprise/bin/vazadar-codex-hook\" Stop"}]})";

}  // namespace

TEST(CodexHooksFile, MergeThenRemovalRestoresEveryByte) {
    const std::string fixtures[] = {
        "{}",
        "{}\n",
        "{\"model\": \"x\"}",
        "{\n  \"model\": \"x\"\n}\n",
        "{\"hooks\": {}}",
        "{\n  \"hooks\": {\n  }\n}\n",
        "{\n  \"hooks\": {\n    \"Stop\": []\n  }\n}\n",
        "{\"hooks\": {\"Stop\": []}}",
        "{\r\n  \"hooks\": {\r\n    \"Stop\": [\r\n      " + otherGroup + "\r\n    ]\r\n  }\r\n}\r\n",
        "{\n  \"hooks\": {\n    \"Stop\": [\n      " + otherGroup + ",\n      " + siblingGroup +
            "\n    ],\n    \"Notification\": {\"x\": 1}\n  },\n  \"other\": [1, 2]\n}\n",
        "{\"hooks\": {\"Stop\": [" + otherGroup + "], \"SessionEnd\": []}, \"z\": null}",
    };
    for (const auto& original : fixtures) {
        SCOPED_TRACE(original);
        const std::string merged = install(original);
        const auto parsed = nlohmann::json::parse(merged, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << merged;
        auto table = CodexHooksFile::installedCommands(merged, environment());
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size(), 12u);
        for (const auto& [event, command] : commands()) EXPECT_EQ((*table)[event], std::vector<std::string>{command});
        EXPECT_EQ(install(merged), merged) << "a second install changes nothing";
        auto removed = CodexHooksFile::removingOwnGroups(merged, environment());
        ASSERT_TRUE(removed);
        EXPECT_EQ(*removed, original);
    }
}

TEST(CodexHooksFile, InsertsAtTheKeysIndentation) {
    EXPECT_TRUE(install("{\n  \"hooks\": {\n    \"Stop\": []\n  }\n}\n")
                    .starts_with("{\n  \"hooks\": {\n    \"Stop\": [{\n        \"hooks\": [\n          {\n"));
    EXPECT_TRUE(install("{\"hooks\": {\"Stop\": []}}").starts_with("{\"hooks\": {\"Stop\": [ {\n  \"hooks\": ["));
}

TEST(CodexHooksFile, FreshFileAndShapes) {
    const std::string fresh = CodexHooksFile::freshFile(commands(), {});
    EXPECT_TRUE(fresh.starts_with("{\n  \"hooks\": {\n    \"SessionStart\": [\n      {\n        \"hooks\": [\n")) << fresh;
    EXPECT_TRUE(fresh.ends_with("\n  }\n}\n"));
    auto shapes = CodexHooksFile::installedShapes(fresh, environment());
    EXPECT_EQ(shapes["SessionEnd"], (std::vector<CodexHooksFile::HandlerShape>{{false, 3}}));
    EXPECT_EQ(shapes["Stop"], (std::vector<CodexHooksFile::HandlerShape>{{true, 3}}));
    auto waiting = CodexHooksFile::installedShapes(CodexHooksFile::freshFile(commands(), {"PermissionRequest", "SessionEnd"}),
                                                   environment());
    EXPECT_EQ(waiting["PermissionRequest"], (std::vector<CodexHooksFile::HandlerShape>{{false, 30}}));
    EXPECT_EQ(waiting["SessionEnd"], (std::vector<CodexHooksFile::HandlerShape>{{false, 3}}));
    auto removed = CodexHooksFile::removingOwnGroups(fresh, environment());
    EXPECT_EQ(*removed, "{\n  \n}\n");
}

TEST(CodexHooksFile, LayoutRefusals) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"{\"hooks\": {}, \"hooks\": {}}", "has more than one \"hooks\" key"},
        {"{\"hooks\": []}", "has a \"hooks\" value that is not an object"},
        {"{\"hooks\": {\"Stop\": {}}}", "has a \"Stop\" value that is not an array"},
        {"{\"hooks\": {\"Stop\": [], \"Stop\": []}}", "lists \"Stop\" twice"},
        {"{\"hooks\": ", "is not valid JSON"},
        {"\"text\"", "is not valid JSON"},
        {"[1]", "is not a JSON object"},
        {std::string(300, '[') + std::string(300, ']'), "could not be parsed"},
    };
    for (const auto& c : cases) {
        auto checked = CodexHooksFile::layout(c.bytes);
        ASSERT_FALSE(checked) << c.bytes;
        EXPECT_EQ(checked.error().message, c.message) << c.bytes;
        EXPECT_FALSE(CodexHooksFile::merging(c.bytes, commands(), {}));
    }
    EXPECT_TRUE(CodexHooksFile::layout("{\"hooks\": {\"Notification\": {}}}"));
}

TEST(CodexHooksFile, RecognisesOwnCommands) {
    struct Case {
        std::string command;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/x/bin/vazadar-codex-hook Stop", "/x/bin/vazadar-codex-hook"},
        {"/x/bin/vazadar-codex-hook\tStop", "/x/bin/vazadar-codex-hook"},
        {"'/a b/bin/vazadar-codex-hook' Stop", "/a b/bin/vazadar-codex-hook"},
        {"vazadar-codex-hook SessionEnd", "vazadar-codex-hook"},
        {"/x/bin/vazadar-codex-hook Stop ", {}},
        {"/x/bin/vazadar-codex-hook", {}},
        {"/x/bin/vazadar-codex-hook Notification", {}},
        {"/x/bin/vazadar-codex-hook/ Stop", {}},
        {"\"/a b/bin/vazadar-codex-hook Stop", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CodexHooksFile::ownScriptPath(c.command), c.path) << c.command;

    // A group mixing an own handler with another is not own.
    const std::string mixed = R"({"hooks": {"Stop": [{"hooks": [{"command": "/x/bin/vazadar-codex-hook Stop"}, {"command": "other"}]}]}})";
    EXPECT_TRUE(CodexHooksFile::installedCommands(mixed, environment())->empty());
    EXPECT_EQ(*CodexHooksFile::removingOwnGroups(mixed, environment()), mixed);
    // An older folder's script is own; a sibling build's is not.
    const std::string older = R"({"hooks": {"Stop": [{"hooks": [{"command": "/old/Vazadar/bin/vazadar-codex-hook Stop"}]}, )" + siblingGroup + "]}}";
    EXPECT_EQ(CodexHooksFile::installedCommands(older, environment())->at("Stop").size(), 1u);
    EXPECT_EQ(*CodexHooksFile::removingOwnGroups(older, environment()), "{\"hooks\": {\"Stop\": [" + siblingGroup + "]}}");
}
