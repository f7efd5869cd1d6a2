#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VazadarSessions/Sources/Codex/CodexApprovalState.hpp"

namespace vazadar {
namespace {

using State = CodexApprovalState;
const Date t0(1000);
const Date t1(2000);

std::string request(const std::string& id, const std::string& turn = "u1", const std::string& thread = "t1",
                    const std::string& decisions = R"(["accept","decline"])",
                    const std::string& method = "item/commandExecution/requestApproval", const std::string& extra = "") {
    return R"({"id":)" + id + R"(,"method":")" + method + R"(","params":{"threadId":")" + thread + R"(","turnId":")" + turn +
           R"(","itemId":"i","availableDecisions":)" + decisions + extra + "}}";
}
std::string status(const std::string& type, const std::string& flags = "[]", const std::string& thread = "t1") {
    return R"({"method":"thread/status/changed","params":{"threadId":")" + thread + R"(","status":{"type":")" + type +
           R"(","activeFlags":)" + flags + "}}}";
}
std::string turn(const std::string& method, const std::string& id, const std::string& thread = "t1") {
    return R"({"method":"turn/)" + method + R"(","params":{"threadId":")" + thread + R"(","turn":{"id":")" + id + R"("}}})";
}
std::string resolved(const std::string& id, const std::string& thread = "t1") {
    return R"({"method":"serverRequest/resolved","params":{"threadId":")" + thread + R"(","requestId":)" + id + "}}";
}

TEST(CodexApprovalState, MessageSizeLimit) {
    for (size_t target : {size_t(1048576), size_t(1048577)}) {
        std::string base = request("1", "u1", "t1", R"(["accept","decline"])", "item/commandExecution/requestApproval", R"(,"pad":")");
        std::string message = base + std::string(target - base.size() - 3, 'x') + "\"}}";
        ASSERT_EQ(message.size(), target);
        State state;
        state.apply(message, t0);
        EXPECT_EQ(state.requests.size(), target == 1048576 ? 1u : 0u);
    }
}

TEST(CodexApprovalState, IdentifierLengths) {
    struct Case {
        std::string turnID;
        bool accepted;
    } cases[] = {{std::string(256, 'u'), true}, {std::string(257, 'u'), false}, {"", false}};
    for (const auto& c : cases) {
        State state;
        state.apply(request("1", c.turnID), t0);
        EXPECT_EQ(state.requests.size(), c.accepted ? 1u : 0u) << c.turnID.size();
    }
}

TEST(CodexApprovalState, RequestIdentitiesKeepTheirType) {
    State state;
    state.apply(request("true"), t0);
    EXPECT_TRUE(state.requests.empty());
    state.apply(request("7"), t0);
    state.apply(request(R"("7")"), t0);
    ASSERT_EQ(state.requests.size(), 2u);
    int numeric = 0;
    for (const auto& [key, r] : state.requests) {
        EXPECT_EQ(r.wireID, "7");
        numeric += r.numericID;
        EXPECT_TRUE(r.requestID.starts_with("codex-native:"));
    }
    EXPECT_EQ(numeric, 1);
}

TEST(CodexApprovalState, ResolvedRequestsStayRefused) {
    State state;
    state.apply(resolved("5"), t0);
    state.apply(request("5"), t0);
    EXPECT_TRUE(state.requests.empty());
    state.apply(request("6"), t0);
    EXPECT_EQ(state.threads["t1"].wait, State::Wait::approval);
    state.apply(resolved("6"), t0);
    state.apply(request("6"), t0);
    EXPECT_TRUE(state.requests.empty());
    EXPECT_EQ(state.threads["t1"].wait, std::nullopt);
}

TEST(CodexApprovalState, TurnsAndTheirRequests) {
    State state;
    state.apply(turn("completed", "u1"), t0);
    state.apply(request("1", "u1"), t0);
    state.apply(turn("started", "u1"), t0);
    EXPECT_TRUE(state.requests.empty());
    EXPECT_EQ(state.threads["t1"].turnID, std::optional<std::string>("u1"));
    state.apply(turn("started", "u2"), t0);
    EXPECT_EQ(state.threads["t1"], (State::Thread{"u2", std::nullopt}));
    state.apply(request("2", "u3"), t0);
    EXPECT_TRUE(state.requests.empty());
    state.apply(request("2", "u2"), t0);
    EXPECT_EQ(state.requests.size(), 1u);
    state.apply(turn("completed", "u9"), t0);
    EXPECT_EQ(state.requests.size(), 1u);
    state.apply(turn("completed", "u2"), t0);
    EXPECT_TRUE(state.requests.empty());
}

TEST(CodexApprovalState, CapsOnRequestsAndThreads) {
    State state;
    for (int i = 0; i < 128; ++i) state.apply(request(std::to_string(i)), t0);
    state.apply(request("500"), t1);
    EXPECT_EQ(state.requests.size(), 128u);
    state.apply(request("3", "u1", "t1", R"(["accept"])"), t1);
    auto it = std::ranges::find_if(state.requests, [](const auto& item) { return item.second.wireID == "3"; });
    ASSERT_NE(it, state.requests.end());
    EXPECT_EQ(it->second.receivedAt, t0);
    EXPECT_FALSE(it->second.canDecide);

    State threads;
    for (int i = 0; i < 128; ++i) threads.apply(status("idle", "[]", "th" + std::to_string(i)), t0);
    threads.apply(status("idle", "[]", "new"), t0);
    threads.apply(turn("started", "u", "new"), t0);
    threads.apply(request("1", "u", "new"), t0);
    EXPECT_FALSE(threads.threads.contains("new"));
    threads.apply(turn("completed", "u", "new"), t0);
    EXPECT_EQ(threads.threads["new"], (State::Thread{"u", std::nullopt}));
}

TEST(CodexApprovalState, DenyDecisionAndDecidability) {
    struct Case {
        std::string method;
        std::string decisions;
        std::optional<std::string> deny;
        bool canDecide;
    } cases[] = {
        {"item/commandExecution/requestApproval", R"(["accept","decline","cancel"])", "decline", true},
        {"item/commandExecution/requestApproval", R"(["accept","cancel"])", "cancel", true},
        {"item/commandExecution/requestApproval", R"(["accept"])", std::nullopt, false},
        {"item/fileChange/requestApproval", R"(["decline"])", "decline", false},
        {"item/permissions/requestApproval", R"(["accept","decline"])", "decline", false},
    };
    for (const auto& c : cases) {
        State state;
        state.apply(request("1", "u1", "t1", c.decisions, c.method), t0);
        ASSERT_EQ(state.requests.size(), 1u) << c.method;
        const auto& r = state.requests.begin()->second;
        EXPECT_EQ(r.denyDecision, c.deny) << c.decisions;
        EXPECT_EQ(r.canDecide, c.canDecide) << c.method << c.decisions;
    }
}

TEST(CodexApprovalState, QuestionsWaitForUserInput) {
    State state;
    state.apply(request("1", "u1", "t1", "[]", "item/tool/requestUserInput"), t0);
    const auto& r = state.requests.begin()->second;
    EXPECT_EQ(r.kind, State::Kind::question);
    EXPECT_EQ(r.toolName, "Question");
    EXPECT_EQ(r.summary, "Answer in Codex");
    EXPECT_EQ(state.threads["t1"].wait, State::Wait::userInput);
}

TEST(CodexApprovalState, StatusChangesSetWaitsOrWithdraw) {
    State state;
    state.apply(request("1"), t0);
    state.apply(status("active", R"(["waitingOnApproval","waitingOnUserInput"])"), t0);
    EXPECT_EQ(state.threads["t1"].wait, State::Wait::userInput);
    EXPECT_EQ(state.requests.size(), 1u);
    state.apply(status("idle"), t0);
    EXPECT_TRUE(state.requests.empty());
    EXPECT_EQ(state.threads["t1"].wait, std::nullopt);
    state.apply(request("1"), t0);
    EXPECT_TRUE(state.requests.empty());
    state.applyThread(*JSONValue::decode(R"({"id":"t2","status":{"type":"active","activeFlags":["waitingOnApproval"]}})"));
    EXPECT_EQ(state.threads["t2"].wait, State::Wait::approval);
}

TEST(CodexApprovalState, ResolutionKeepsTheWaitWhileOthersPend) {
    State state;
    state.apply(request("1"), t0);
    state.apply(request("2"), t0);
    state.apply(resolved("1"), t0);
    EXPECT_EQ(state.threads["t1"].wait, State::Wait::approval);
    state.apply(resolved("2"), t0);
    EXPECT_EQ(state.threads["t1"].wait, std::nullopt);
}

TEST(CodexApprovalState, KeysWithColonsDoNotCollide) {
    State state;
    state.apply(turn("completed", "c", "a:b"), t0);
    state.apply(request("1", "b:c", "a"), t0);
    EXPECT_EQ(state.requests.size(), 1u);
}

TEST(CodexApprovalReplayFence, ForgetsFirstInFirstOut) {
    CodexApprovalReplayFence fence;
    for (int i = 0; i < 4097; ++i) fence.insert("k" + std::to_string(i));
    EXPECT_FALSE(fence.contains("k0"));
    EXPECT_TRUE(fence.contains("k1"));
    EXPECT_EQ(fence.keys.size(), 4096u);
    fence.insert("k1");
    EXPECT_EQ(fence.order.size(), 4097u);
    for (int i = 4097; i < 8192; ++i) fence.insert("k" + std::to_string(i));
    EXPECT_EQ(fence.head, 0u);
    EXPECT_EQ(fence.order.size(), 4096u);
    EXPECT_EQ(fence.order.front(), "k4096");
}

}  // namespace
}  // namespace vazadar
