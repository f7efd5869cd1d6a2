// Rollout line decoding: the pre-scan, tool and command labels, questions and timestamps.
#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutLineKey.hpp"
#include "VazadarSessions/Sources/Codex/CodexToolLabels.hpp"

namespace vazadar {
namespace {

JSONValue json(std::string_view text) { return *JSONValue::decode(text); }

TEST(CodexRolloutLineKeyTest, PrescanKeys) {
    struct Case {
        std::string line;
        std::optional<std::string> key;
    };
    const std::string stamp = R"({"timestamp":"2025-03-07T10:00:00.000Z",)";
    const Case cases[] = {
        {stamp + R"("type":"response_item","payload":{"type":"reasoning","x":1}})", "response_item/reasoning"},
        {stamp + R"("type":"event_msg","payload":{"turn_id":"t","type":"task_started"}})", "event_msg"},
        {stamp + R"("type":"compacted","payload":{}})", "compacted"},
        {stamp + R"("type":"ev\"ent","payload":{}})", std::nullopt},
        {R"({"a":")" + std::string(400, 'x') + R"(","type":"event_msg"})", std::nullopt},
        {R"({"type":"unterminated)", std::nullopt},
        {R"({"timestamp":"nope","type":"world_state"})", "world_state"},
    };
    for (const auto& c : cases) {
        auto key = codexRolloutLineKey(c.line);
        EXPECT_EQ(key ? std::optional(key->key) : std::nullopt, c.key) << c.line;
    }
    auto reasoning = codexRolloutLineKey(cases[0].line);
    EXPECT_EQ(reasoning->timestamp, Date::fromUnix(1741341600));
    EXPECT_FALSE(codexRolloutLineKey(cases[6].line)->timestamp);
}

TEST(CodexRolloutLineKeyTest, ActivityOnlyLinesSkipDecoding) {
    // Not valid JSON after the first bytes: the pre-scan alone gives the activity record.
    auto record = decodeCodexRolloutLine(
        R"({"timestamp":"2025-03-07T10:00:00.000Z","type":"response_item","payload":{"type":"message",broken)");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->event, CodexRolloutEvent(CodexRolloutEvents::Activity{}));
    EXPECT_EQ(record->timestamp, Date::fromUnix(1741341600));
    // A type marker past byte 320 is decoded in full.
    std::string late = R"({"pad":")" + std::string(5000, 'p') +
                       R"(","type":"event_msg","payload":{"type":"task_started","turn_id":"t9"}})";
    ASSERT_TRUE(decodeCodexRolloutLine(late));
    EXPECT_EQ(decodeCodexRolloutLine(late)->event, CodexRolloutEvent(CodexRolloutEvents::TaskStarted{"t9"}));
    auto reordered = decodeCodexRolloutLine(
        R"({"type":"event_msg","timestamp":"2025-03-07T10:00:00.000Z","payload":{"turn_id":"t1","type":"task_started"}})");
    EXPECT_EQ(reordered->event, CodexRolloutEvent(CodexRolloutEvents::TaskStarted{"t1"}));
    EXPECT_FALSE(decodeCodexRolloutLine("[1,2]"));
    EXPECT_FALSE(decodeCodexRolloutLine("{nope"));
}

TEST(CodexToolLabelTest, Labels) {
    struct Case {
        std::string name;
        std::optional<std::string> ns;
        std::string label;
    };
    const Case cases[] = {
        {"exec_command", std::nullopt, "Running"}, {"apply_patch", std::nullopt, "Edit"},
        {"request_user_input_async", std::nullopt, "Question"}, {"anything", "clock", "Waiting"},
        {"sleep", "tools", "Waiting"}, {"x", "collaboration", "Agents"}, {"wait_agent", std::nullopt, "Agents"},
        {"lookup", "docs", "docs\u00B7lookup"}, {"plain", std::nullopt, "plain"},
        {std::string(60, 'n'), std::nullopt, std::string(39, 'n') + "\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(codexToolLabel(c.name, c.ns), c.label) << c.name;
    EXPECT_FALSE(codexToolLabel("mcp__server__tool", std::nullopt).empty());
}

TEST(CodexToolLabelTest, CommandLabels) {
    struct Case {
        std::string item;
        std::string label;
    };
    const Case cases[] = {
        {R"({"parsed_cmd":[{"type":"read","name":"/src/app/main.cpp"}]})", "Read  main.cpp"},
        {R"({"parsed_cmd":[{"type":"search","query":"foo bar","path":"/x"}]})", "Search  foo bar"},
        {R"({"parsed_cmd":[{"type":"search","path":"/x/y"}]})", "Search  y"},
        {R"({"parsed_cmd":[{"type":"list_files"}]})", "List"},
        {R"({"parsed_cmd":[{"type":"read"}]})", "Read"},
        {R"({"command":["bash","-lc","echo one\necho two"]})", "Shell  echo one"},
        {R"({"parsed_cmd":[{"type":"unknown","cmd":"make all"}]})", "Shell  make all"},
        {R"({"command":"ls -la"})", "Shell  ls -la"},
        {R"({})", "Shell"},
    };
    for (const auto& c : cases) EXPECT_EQ(codexCommandLabel(json(c.item)), c.label) << c.item;
}

TEST(CodexToolLabelTest, ToolCallsAndOutputs) {
    auto question = CodexRolloutRecord::fromObject(json(R"({"type":"response_item","payload":{"type":"function_call",
        "name":"request_user_input","call_id":"c1","arguments":"{\"questions\":[{\"header\":\"Pick\",\"question\":\"Which one?\",\"options\":[{\"label\":\"A\"},{\"label\":\"B\"}]}]}"}})"));
    const auto& started = std::get<CodexRolloutEvents::ToolStarted>(question.event);
    EXPECT_EQ(started.label, "Question");
    EXPECT_EQ(started.question, "Which one?");
    EXPECT_TRUE(started.blocksOnUser);
    EXPECT_EQ(started.questions.size(), 1u);
    EXPECT_TRUE(question.requestText);

    auto async = CodexRolloutRecord::fromObject(json(R"({"type":"response_item","payload":{"type":"function_call",
        "name":"request_user_input_async","call_id":"c2","arguments":"not json"}})"));
    const auto& asyncStarted = std::get<CodexRolloutEvents::ToolStarted>(async.event);
    EXPECT_FALSE(asyncStarted.blocksOnUser);
    EXPECT_FALSE(asyncStarted.question);
    EXPECT_FALSE(async.requestText);

    auto shell = CodexRolloutRecord::fromObject(json(R"({"type":"response_item","payload":{"type":"local_shell_call","call_id":"c3"}})"));
    EXPECT_EQ(std::get<CodexRolloutEvents::ToolStarted>(shell.event).kind, ToolKind::shell);
    EXPECT_EQ(CodexRolloutRecord::fromObject(json(R"({"type":"response_item","payload":{"type":"function_call_output","call_id":"c3"}})")).event,
              CodexRolloutEvent(CodexRolloutEvents::ToolFinished{"c3"}));
    EXPECT_EQ(CodexRolloutRecord::fromObject(json(R"({"type":"response_item","payload":{"type":"function_call_output"}})")).event,
              CodexRolloutEvent(CodexRolloutEvents::Activity{}));
    auto command = CodexRolloutRecord::fromObject(json(R"({"type":"event_msg","payload":{"type":"item_completed",
        "item":{"type":"CommandExecution","command":"cargo test"}}})"));
    EXPECT_EQ(command.event, CodexRolloutEvent(CodexRolloutEvents::CommandCompleted{"Shell  cargo test"}));
}

}  // namespace
}  // namespace vazadar
