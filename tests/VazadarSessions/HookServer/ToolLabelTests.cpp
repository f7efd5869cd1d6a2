#include <gtest/gtest.h>

#include "VazadarSessions/HookPayload/ApprovalFields.hpp"
#include "VazadarSessions/HookServer/HookDecisionReplies.hpp"
#include "VazadarSessions/HookPayload/QuestionSpecs.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

using namespace vazadar;

namespace {
JSON parse(std::string_view text) { return *parseJSON(text); }
const std::string ellipsis = "\xE2\x80\xA6";
}  // namespace

TEST(ToolKindFor, NamesAndServers) {
    EXPECT_EQ(toolKindFor("exec_command", std::string_view("github")), ToolKind::shell);
    EXPECT_EQ(toolKindFor("create_issue", std::string_view("collaboration")), ToolKind::delegate);
    EXPECT_EQ(toolKindFor("now", std::string_view("clock")), ToolKind::other);
    EXPECT_EQ(toolKindFor("create_issue", std::string_view("github")), ToolKind::integration);
    EXPECT_EQ(toolKindFor("Bash", std::string_view("")), ToolKind::shell);
    EXPECT_EQ(toolKindFor("mcp__github__create", std::nullopt), ToolKind::integration);
    EXPECT_EQ(toolKindFor("KillShell", std::nullopt), ToolKind::shell);
    EXPECT_EQ(toolKindFor("ToolSearch", std::nullopt), ToolKind::read);
    EXPECT_EQ(toolKindFor("Workflow", std::nullopt), ToolKind::delegate);
    EXPECT_EQ(toolKindFor("Skill", std::nullopt), ToolKind::plan);
    EXPECT_EQ(toolKindFor("sleep", std::nullopt), ToolKind::other);
    EXPECT_EQ(toolKindFor("bash", std::nullopt), ToolKind::other);
}

TEST(ToolLabel, Labels) {
    struct Case {
        std::string tool;
        std::string input;
        std::optional<std::string> server;
        bool preferCommand;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"mcp__github__create_issue", "{}", std::nullopt, false, "github\xC2\xB7" "create_issue"},
        {"mcp__github__create_issue", "{}", std::string("gh"), false, "gh\xC2\xB7" "create_issue"},
        {"mcp__srv__a__b", "{}", std::nullopt, false, "srv\xC2\xB7" "a__b"},
        {"mcp__srv", "{}", std::nullopt, false, "srv"},
        {"mcp__", "{}", std::nullopt, false, "mcp__"},
        {"Bash", R"({"command":"git   status\n  --short","description":"Show"})", std::nullopt, true, "Bash  git status --short"},
        {"Bash", R"({"command":"git status","description":"Show  status"})", std::nullopt, false, "Bash  Show status"},
        {"Read", R"({"file_path":"/a/b/c.txt"})", std::nullopt, false, "Read  c.txt"},
        {"NotebookEdit", R"({"file_path":"/n/x.ipynb"})", std::nullopt, false, "NotebookEdit  x.ipynb"},
        {"WebFetch", R"({"url":"https://example.com/a?b"})", std::nullopt, false, "WebFetch  example.com"},
        {"WebFetch", R"({"url":"not a url"})", std::nullopt, false, "WebFetch  not a url"},
        {"ExitPlanMode", "{}", std::nullopt, false, "ExitPlanMode  plan ready"},
        {"TodoWrite", R"({"description":"x"})", std::nullopt, false, "TodoWrite"},
        {"KillShell", R"({"description":"stop it","command":"x"})", std::nullopt, true, "KillShell  stop it"},
        {"Agent", R"({"subagent_type":"Explore"})", std::nullopt, false, "Agent  Explore"},
        {"Workflow", R"({"script":"export const meta = {\n  title: 1,\n  name: 'Nightly build'\n}"})", std::nullopt, false,
         "Workflow  Nightly build"},
        {"Workflow", R"({"script":"nothing here"})", std::nullopt, false, "Workflow"},
        {"AskUserQuestion", R"({"questions":[{"header":"H"}]})", std::nullopt, false, "AskUserQuestion  H"},
        {"Grep", R"({"pattern":"   "})", std::nullopt, false, "Grep"},
    };
    for (const auto& c : cases) {
        JSON input = parse(c.input);
        std::optional<std::string_view> server;
        if (c.server) server = *c.server;
        EXPECT_EQ(toolLabel(c.tool, &input, server, c.preferCommand), c.label) << c.tool << " " << c.input;
    }
    JSON longDetail = JSON::object();
    longDetail["description"] = std::string(200, 'd');
    std::string label = toolLabel("Other", &longDetail, std::nullopt, false);
    EXPECT_EQ(label, "Other  " + std::string(79, 'd') + ellipsis);
    EXPECT_EQ(toolLabel("mcp__" + std::string(60, 's'), nullptr, std::nullopt, false), std::string(39, 's') + ellipsis);
}

TEST(TextCutting, ByteAndCharacterBudgets) {
    std::string hundred(100, 'x');
    EXPECT_EQ(truncatedToUTF8Bytes(hundred, 100), hundred);
    EXPECT_EQ(truncatedToUTF8Bytes(hundred, 99), std::string(96, 'x') + ellipsis);
    std::string emoji;
    for (int i = 0; i < 10; ++i) emoji += "\xF0\x9F\x98\x80";  // four bytes each
    EXPECT_EQ(truncatedToUTF8Bytes(emoji, 13), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80" + ellipsis);
    EXPECT_EQ(tailTruncatedToUTF8Bytes(emoji, 13), ellipsis + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(tailTruncatedToUTF8Bytes("abcdef", 5), ellipsis + "ef");
    EXPECT_EQ(singleLine("  a \n\t b  ", 10), "a b");
    EXPECT_EQ(singleLine("abcdef", 4), "abc" + ellipsis);
    EXPECT_EQ(firstLine("\n\n   first\nsecond"), "first");
    EXPECT_EQ(firstLine(" \n \t "), "");
    JSON upper("123E4567-E89B-12D3-A456-426614174000");
    EXPECT_EQ(validUUIDString(&upper), std::optional<std::string>(upper.get<std::string>()));
    JSON compact("123e4567e89b12d3a456426614174000");
    EXPECT_FALSE(validUUIDString(&compact));
    JSON number(5);
    EXPECT_FALSE(validUUIDString(&number));
}

TEST(QuestionSpecs, Cleaning) {
    JSON six = parse(R"([
        {"question":"Q1","options":[{"label":"a"},{"label":""},{"label":"b","description":5},{"label":"c"},{"label":"d"},{"label":"e"}]},
        {"question":""},
        {"question":"Q3","multiSelect":"yes"},
        {"question":"Q4","header":"H","multiSelect":true},
        {"question":"Q5"},
        {"question":"Q6"}])");
    auto cleaned = sanitizedQuestionsJSON(&six);
    ASSERT_TRUE(cleaned);
    ASSERT_EQ(cleaned->size(), 4u);
    EXPECT_EQ((*cleaned)[0]["options"].size(), 4u);
    EXPECT_EQ((*cleaned)[0]["options"][1], parse(R"({"label":"b","description":""})"));
    EXPECT_EQ((*cleaned)[1]["question"], "Q3");
    EXPECT_EQ((*cleaned)[1]["multiSelect"], false);
    EXPECT_EQ((*cleaned)[3]["question"], "Q5");
    auto specs = questionSpecs(&six);
    ASSERT_TRUE(specs);
    EXPECT_EQ((*specs)[2].header, "H");
    EXPECT_TRUE((*specs)[2].multiSelect);
    JSON none = parse(R"([{"question":""}])");
    EXPECT_FALSE(sanitizedQuestionsJSON(&none));
    JSON notArray = parse("{}");
    EXPECT_FALSE(sanitizedQuestionsJSON(&notArray));
}

TEST(ApprovalFields, FromBody) {
    auto fields = ApprovalFields::fromBody(R"({"session_id":"s","tool_name":"Bash","tool_input":{"command":")" +
                                           std::string(200, 'c') + R"("},"turn_id":"t","tool_use_id":""})");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->command, std::string(79, 'c') + ellipsis);
    EXPECT_EQ(fields->turnID, std::optional<std::string>("t"));
    EXPECT_FALSE(fields->toolUseID);
    EXPECT_FALSE(fields->shortenedBySource);

    auto path = ApprovalFields::fromBody(R"({"session_id":"s","tool_name":"","toolInput":{"file_path":"/x/y"}})");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->toolName, "Tool");
    EXPECT_EQ(path->command, "/x/y");
    EXPECT_EQ(path->requestText, std::optional<std::string>("file_path:\n/x/y"));

    auto described = ApprovalFields::fromBody(R"({"session_id":"s","tool_name":"Task","tool_input":{"description":"Explore code"}})");
    ASSERT_TRUE(described);
    EXPECT_EQ(described->command, "Explore code");
    EXPECT_TRUE(described->shortenedBySource);

    auto truncatedOne = ApprovalFields::fromBody(R"({"session_id":"s","truncated":1,"tool_input":{"command":"x","truncated":true}})");
    EXPECT_TRUE(truncatedOne->shortenedBySource);
    auto text = ApprovalFields::fromBody(R"({"session_id":"s","tool_input":{"b":["x","y"],"a":true}})");
    EXPECT_EQ(text->requestText, std::optional<std::string>("a:\ntrue\n\nb:\nx\n\ny"));

    EXPECT_FALSE(ApprovalFields::fromBody(R"({"session_id":""})"));
    EXPECT_FALSE(ApprovalFields::fromBody(R"({"session_id":5})"));
    EXPECT_FALSE(ApprovalFields::fromBody("[1]"));
    EXPECT_FALSE(ApprovalFields::fromBody(std::string(100, '[') + std::string(100, ']')));
}

TEST(ApprovalFields, InputDigests) {
    auto a = hookInputDigest(R"({"tool_input":{"b":1,"a":"x/y"}})");
    auto b = hookInputDigest(R"({ "toolInput" : { "a" : "x/y" , "b" : 1 } })");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->size(), 64u);
    EXPECT_NE(a, hookInputDigest(R"({"tool_input":{"b":1,"a":"x/z"}})"));
    EXPECT_FALSE(hookInputDigest(R"({"tool_input":"text"})"));
    // Integers above 2^53 keep their exact value.
    EXPECT_NE(hookInputDigest(R"({"tool_input":{"n":9007199254740993}})"), hookInputDigest(R"({"tool_input":{"n":9007199254740992}})"));
    EXPECT_NE(hookInputDigest(R"({"tool_input":{"n":-9007199254740993}})"),
              hookInputDigest(R"({"tool_input":{"n":-9007199254740992}})"));
}

TEST(ApprovalFields, HeldQuestionRules) {
    auto body = [](const std::string& input, const std::string& extra = "") {
        return R"({"session_id":"s","tool_name":"AskUserQuestion")" + extra + R"(,"tool_input":)" + input + "}";
    };
    const std::string two = R"({"question":"Q","options":[{"label":"a"},{"label":"b"}]})";
    EXPECT_TRUE(heldQuestion(body(R"({"questions":[)" + two + "]}")));
    EXPECT_FALSE(heldQuestion(body(R"({"questions":[)" + two + "," + two + "]}")));  // same text twice
    EXPECT_FALSE(heldQuestion(body(R"({"questions":[{"question":"Q","options":[{"label":"a"}]}]})")));
    EXPECT_FALSE(heldQuestion(body(
        R"({"questions":[{"question":"Q","options":[{"label":"a"},{"label":"b"},{"label":"c"},{"label":"d"},{"label":"e"}]}]})")));
    EXPECT_FALSE(heldQuestion(body(R"({"answers":{},"questions":[)" + two + "]}")));
    EXPECT_FALSE(heldQuestion(body(R"({"questions":[)" + two + "]}", R"(,"agent_id":"x")")));
    EXPECT_FALSE(heldQuestion(R"({"session_id":"s","tool_name":"AskUserQuestion","toolInput":{"questions":[)" + two + "]}}"));

    std::vector<QuestionSpec> single{QuestionSpec{"Q", "", false, {{"a", ""}, {"b", ""}}}};
    std::vector<QuestionSpec> multi{QuestionSpec{"Q", "", true, {{"a", ""}, {"b", ""}}}};
    EXPECT_TRUE(answersMatchQuestions({{1}}, single));
    EXPECT_FALSE(answersMatchQuestions({{1, 0}}, single));
    EXPECT_FALSE(answersMatchQuestions({{0, 0}}, multi));
    EXPECT_TRUE(answersMatchQuestions({{1, 0}}, multi));
    EXPECT_FALSE(answersMatchQuestions({{2}}, single));
    EXPECT_FALSE(answersMatchQuestions({{-1}}, single));
    EXPECT_FALSE(answersMatchQuestions({{}}, single));
    EXPECT_FALSE(answersMatchQuestions({}, single));
}

TEST(HookDecisionReplies, Bodies) {
    EXPECT_EQ(approvalDecisionReply(true).body, "{\"decision\":\"allow\"}");
    EXPECT_EQ(approvalDecisionReply(true).body.size(), 20u);
    EXPECT_EQ(approvalDecisionReply(false).body,
              "{\"decision\":\"deny\",\"message\":\"Permission denied from Vazadar keypad.\"}");
    std::vector<QuestionOption> options{{"x, y", ""}, {"plain", ""}, {"a/b \"q\"", ""}};
    EXPECT_EQ(questionAnswerText(false, options, {0}), "x, y");
    EXPECT_EQ(questionAnswerText(true, options, {2, 0}), "\"x, y\", \"a/b \\\"q\\\"\"");
    EXPECT_EQ(quotedAnswerLabel("plain"), "plain");

    std::vector<QuestionSpec> questions{QuestionSpec{"Q", "", false, {{"a", ""}, {"b", ""}}}};
    auto reply = questionAnswerReply(R"({"tool_input":{"questions":[],"zeta":1}})", questions, {{1}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body,
              R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow","updatedInput":)"
              R"({"answers":{"Q":"b"},"questions":[],"zeta":1}}}})");
    EXPECT_FALSE(questionAnswerReply(R"({"tool_input":[]})", questions, {{1}}));
    EXPECT_FALSE(questionAnswerReply("nope", questions, {{1}}));
    std::string large = R"({"tool_input":{"pad":")" + std::string(65536, 'p') + "\"}}";
    EXPECT_FALSE(questionAnswerReply(large, questions, {{0}}));
}
