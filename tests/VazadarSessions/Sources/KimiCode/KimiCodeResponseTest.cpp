#include <gtest/gtest.h>

#include "VazadarSessions/Sources/KimiCode/KimiCodeResponse.hpp"

namespace vazadar {
namespace {

std::string wrapped(std::string_view event, int64_t ms = 1000) {
    return R"({"type":"context.append_loop_event","timestamp":)" + std::to_string(ms) + R"(,"event":)" +
           std::string(event) + "}\n";
}

std::string text(std::string_view t, std::string_view messageID = "m1") {
    return wrapped(R"({"type":"content.part","messageId":")" + std::string(messageID) +
                   R"(","part":{"type":"text","text":")" + std::string(t) + R"("}})");
}

KimiCodeResponse fold(const std::string& wire) { return KimiCodeResponse::parse(wire, "s1").value(); }

TEST(KimiCodeResponse, ActivityAfterEvents) {
    struct Case {
        std::string name;
        std::string wire;
        SessionActivity activity;
        bool turnOpen;
    };
    const std::string start = wrapped(R"({"type":"agent.turn.started"})");
    const Case cases[] = {
        {"empty", "", SessionActivity::starting, false},
        {"no line feed", start.substr(0, start.size() - 1), SessionActivity::starting, false},
        {"turn start", start, SessionActivity::thinking, true},
        {"text", start + text("hi"), SessionActivity::streaming, true},
        {"tool", start + wrapped(R"({"type":"tool.call","toolCallId":"c1","name":"Bash"})"), SessionActivity::tool, true},
        {"tool without name", start + wrapped(R"({"type":"tool.call","toolCallId":"c1"})"), SessionActivity::thinking, true},
        {"permission while tool open",
         start + wrapped(R"({"type":"tool.call","toolCallId":"c1","name":"Bash"})") +
             wrapped(R"({"type":"permission.request"})") + wrapped(R"({"type":"tool.result","toolCallId":"c1"})"),
         SessionActivity::waitingPermission, true},
        {"permission result",
         start + wrapped(R"({"type":"tool.call","toolCallId":"c1","name":"Bash"})") +
             wrapped(R"({"type":"permission.request"})") + wrapped(R"({"type":"permission.result"})"),
         SessionActivity::tool, true},
        {"question", start + wrapped(R"({"type":"QuestionRequest"})"), SessionActivity::waitingQuestion, true},
        {"compacting keeps text quiet", start + wrapped(R"({"type":"compact.begin"})") + text("x"),
         SessionActivity::compacting, true},
        {"compact end", start + wrapped(R"({"type":"compact.begin"})") + text("x") + wrapped(R"({"type":"compact.end"})"),
         SessionActivity::streaming, true},
        {"completed", start + text("x") + wrapped(R"({"type":"prompt.completed"})"), SessionActivity::done, false},
        {"completed at start", wrapped(R"({"type":"prompt.completed"})"), SessionActivity::idle, false},
        {"aborted", start + wrapped(R"({"type":"turn.ended","reason":"ABORTED"})"), SessionActivity::idle, false},
        {"unknown reason", start + wrapped(R"({"type":"turn.ended","reason":"odd"})"), SessionActivity::starting, false},
        {"failed", start + wrapped(R"({"type":"agent.turn.ended","outcome":"failed"})"), SessionActivity::error, false},
        {"error event", start + wrapped(R"({"type":"tool.error"})"), SessionActivity::error, false},
        {"top-level step", start + R"({"type":"step.begin"})" "\n", SessionActivity::offline, false},
        {"not json", start + "{oops\n" + text("x"), SessionActivity::offline, false},
        {"half line", start + R"({"type":"context.append_loop_ev)", SessionActivity::thinking, true},
    };
    for (const auto& c : cases) {
        auto r = fold(c.wire);
        EXPECT_EQ(r.activity, c.activity) << c.name;
        EXPECT_EQ(r.turnOpen, c.turnOpen) << c.name;
    }
}

TEST(KimiCodeResponse, TextTurnsAndToolLabels) {
    const std::string start = wrapped(R"({"type":"agent.turn.started"})");
    auto r = fold(start + wrapped(R"({"type":"turn.prompt"})") + text("a", "m1") + text("b", "m2"));
    EXPECT_EQ(r.messageText, "ab");
    EXPECT_EQ(r.messageID, "s1:1:m2");

    auto early = fold(text("x"));
    EXPECT_EQ(early.messageID, "s1:1:m1");

    auto tail = fold(start + text(std::string(3000, 'a')));
    EXPECT_EQ(tail.messageText, "…" + std::string(2045, 'a'));

    auto tools = fold(start + wrapped(R"({"type":"tool.call","toolCallId":"c1","name":"Read"})") +
                      wrapped(R"({"type":"tool.call","toolCallId":"c2","name":"Bash"})"));
    EXPECT_EQ(tools.toolLabel, "Read");
    EXPECT_TRUE(tools.toolKind.has_value());

    auto offline = fold(start + text("kept") + "{oops\n");
    EXPECT_EQ(offline.messageText, std::nullopt);
    EXPECT_EQ(offline.lastEventAt, Date::fromUnix(1));
}

TEST(KimiCodeResponse, TimestampsAndLimits) {
    auto r = fold(R"({"type":"agent.turn.started","timestamp":"x","time":5000})" "\n"
                  R"({"type":"session.meta","timestamp":9000})" "\n"
                  R"({"type":"turn.prompt","timestamp":-1})" "\n");
    EXPECT_EQ(r.lastEventAt, Date::fromUnix(5));
    EXPECT_EQ(r.bookkeepingAt, Date::fromUnix(9));
    EXPECT_FALSE(KimiCodeResponse::parse("", "-bad").has_value());
    auto big = KimiCodeResponse::parse(std::string(KimiCodeResponse::inputLimit + 1, '\n'), "s1");
    EXPECT_EQ(big->activity, SessionActivity::offline);
    EXPECT_EQ(normalizedTurnOutcome("Canceled"), "cancelled");
    EXPECT_EQ(normalizedTurnOutcome("DONE"), "completed");
    EXPECT_EQ(normalizedTurnOutcome("failure"), "error");
    EXPECT_EQ(normalizedTurnOutcome(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vazadar
