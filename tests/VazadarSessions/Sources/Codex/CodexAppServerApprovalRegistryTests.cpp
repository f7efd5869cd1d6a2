#include <gtest/gtest.h>

#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppServerApprovalRegistry.hpp"
#include "tests/support/ManualClock.hpp"

namespace vazadar {
namespace {

using Registry = CodexAppServerApprovalRegistry;

JSONValue parse(const std::string& text) { return *JSONValue::decode(text); }

std::string request(const std::string& id, const std::string& thread = "t1", const std::string& turn = "u1",
                    const std::string& extra = R"("command":"ls","availableDecisions":["accept","decline"])",
                    const std::string& method = "item/commandExecution/requestApproval") {
    return R"({"id":)" + id + R"(,"method":")" + method + R"(","params":{"threadId":")" + thread + R"(","turnId":")" + turn +
           R"(","itemId":"i1",)" + extra + "}}";
}

struct CodexAppServerApprovalRegistryTest : ::testing::Test {
    testing::ManualClock clock;
    Registry registry{clock.reader()};
    std::set<std::string> subscribed{"t1", "t2"};
    CodexApprovalFingerprints attempted;

    bool handle(const std::string& text, double now = 10) {
        return registry.handle(parse(text), "local", subscribed, attempted, now);
    }
    std::string code() const { return registry.lastDiagnostic().value_or("none"); }
};

TEST(CodexAppServerApprovalRegistryKeys, RequestKeysTellStringsFromNumbers) {
    struct Case {
        std::string id;
        std::optional<std::string> key;
    } cases[] = {
        {R"("7")", "s:7"},       {"7", "n:7"},   {"-12", "n:-12"},    {"true", std::nullopt},
        {"1.5", std::nullopt},   {R"("")", std::nullopt}, {"null", std::nullopt}, {"[]", std::nullopt},
        {"1e30", std::nullopt},  {R"(")" + std::string(256, 'a') + R"(")", "s:" + std::string(256, 'a')},
        {R"(")" + std::string(257, 'a') + R"(")", std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = parse(c.id);
        EXPECT_EQ(Registry::requestKey(&value), c.key) << c.id;
    }
    EXPECT_EQ(Registry::requestKey(nullptr), std::nullopt);
}

TEST_F(CodexAppServerApprovalRegistryTest, AcceptsThenRecognisesIdenticalAndConflictingReplays) {
    EXPECT_TRUE(handle(request("1")));
    EXPECT_EQ(code(), "accepted");
    EXPECT_TRUE(handle(request("1")));
    EXPECT_EQ(code(), "identical-replay");
    EXPECT_EQ(registry.entries().size(), 1u);
    EXPECT_FALSE(handle(request("1", "t1", "u1", R"("command":"rm","availableDecisions":["accept"])")));
    EXPECT_EQ(code(), "conflicting-replay");

    auto pending = registry.pendingApprovals();
    ASSERT_EQ(pending.size(), 1u);
    const auto& info = pending.begin()->second;
    EXPECT_TRUE(info.requestID.starts_with("codex-app-server:" + registry.incarnation() + ":"));
    EXPECT_EQ(info.toolName, "Bash");
    EXPECT_EQ(info.commandSummary, "ls");
    EXPECT_EQ(info.appServerTarget->identity, info.requestID);
    EXPECT_EQ(info.appServerTarget->host, "local");
    EXPECT_EQ(info.requestedAt, clock.now());
    EXPECT_EQ(info.maxAgeSeconds, 120);
}

TEST_F(CodexAppServerApprovalRegistryTest, StringAndNumberIdsAreTwoRequests) {
    EXPECT_TRUE(handle(request("7")));
    EXPECT_TRUE(handle(request(R"("7")", "t1", "u1", R"("command":"pwd","availableDecisions":["accept"])")));
    EXPECT_EQ(code(), "accepted");
    EXPECT_EQ(registry.entries().size(), 2u);
}

TEST_F(CodexAppServerApprovalRegistryTest, InvalidIdentitiesAreRefusedWithoutDroppingTheConnection) {
    for (const std::string id : {"true", "1.5", R"("")"}) {
        EXPECT_TRUE(handle(request(id)));
        EXPECT_EQ(code(), "invalid-identity-ended-turn-or-oversized") << id;
    }
    EXPECT_TRUE(handle(request("1", "t1", std::string(257, 'u'))));
    EXPECT_EQ(code(), "invalid-identity-ended-turn-or-oversized");
    EXPECT_TRUE(registry.entries().empty());
}

TEST_F(CodexAppServerApprovalRegistryTest, RetiredAndPreviouslyAttemptedRequestsGiveNoApproval) {
    ASSERT_TRUE(handle(request("1")));
    auto info = registry.pendingApprovals().begin()->second;
    auto response = registry.decisionResponse(info, true, 11);
    ASSERT_TRUE(response);
    attempted.insert(*registry.fingerprint(info.requestID));
    ASSERT_TRUE(handle(R"({"method":"serverRequest/resolved","params":{"threadId":"t1","requestId":1}})"));
    EXPECT_EQ(code(), "resolved");
    EXPECT_TRUE(registry.resolved().contains("n:1"));
    EXPECT_TRUE(handle(request("1")));
    EXPECT_EQ(code(), "retired-id");
    EXPECT_TRUE(handle(request("2")));
    EXPECT_EQ(code(), "previously-attempted-fingerprint");
    EXPECT_TRUE(registry.pendingApprovals().empty());
}

TEST_F(CodexAppServerApprovalRegistryTest, DecisionResponseIsBuiltOnceAndOnlyForOfferedDecisions) {
    ASSERT_TRUE(handle(request(R"("a")", "t1", "u1", R"("availableDecisions":["decline"])", "item/fileChange/requestApproval")));
    auto info = registry.pendingApprovals().begin()->second;
    EXPECT_EQ(info.toolName, "Edit");
    EXPECT_EQ(info.commandSummary, "File changes in Codex");
    EXPECT_EQ(info.requestText, std::optional<std::string>(""));
    EXPECT_FALSE(registry.decisionResponse(info, true, 11));
    EXPECT_FALSE(registry.entries().begin()->second.attempted);
    auto response = registry.decisionResponse(info, false, 11);
    ASSERT_TRUE(response);
    EXPECT_EQ(*response, parse(R"({"id":"a","result":{"decision":"decline"}})"));
    EXPECT_FALSE(registry.decisionResponse(info, false, 11));
    EXPECT_TRUE(registry.pendingApprovals().empty());
    EXPECT_TRUE(registry.containsUID(info.requestID));
}

TEST_F(CodexAppServerApprovalRegistryTest, AnswerabilityNeedsBothClocksWithinTheLimit) {
    ASSERT_TRUE(handle(request("1"), 100));
    auto info = registry.pendingApprovals().begin()->second;
    EXPECT_TRUE(registry.isAnswerable(info, 100));
    EXPECT_TRUE(registry.isAnswerable(info, 220));
    EXPECT_FALSE(registry.isAnswerable(info, 99));
    EXPECT_FALSE(registry.isAnswerable(info, 220.5));
    clock.advance(121);
    EXPECT_FALSE(registry.isAnswerable(info, 101));
    auto changed = info;
    changed.commandSummary = "other";
    clock.advance(-121);
    EXPECT_FALSE(registry.isAnswerable(changed, 101));
}

TEST_F(CodexAppServerApprovalRegistryTest, CapacityAndMissingDecisionsSpendTheId) {
    ASSERT_TRUE(handle(request("0", "t1", "u1", R"("availableDecisions":["cancel"])")));
    EXPECT_EQ(code(), "no-offered-ordinary-decision");
    for (int i = 1; i <= 128; ++i) ASSERT_TRUE(handle(request(std::to_string(i), "t1", "u1",
                                                              R"("command":"c)" + std::to_string(i) + R"(","availableDecisions":["accept"])")));
    EXPECT_EQ(registry.entries().size(), 128u);
    EXPECT_TRUE(handle(request("129")));
    EXPECT_EQ(code(), "entry-capacity");
    EXPECT_TRUE(registry.seen().contains("n:129"));
}

TEST_F(CodexAppServerApprovalRegistryTest, TurnAndStatusEventsWithdrawEntries) {
    ASSERT_TRUE(handle(request("1", "t1", "u1")));
    ASSERT_TRUE(handle(request("2", "t1", "u2", R"("command":"b","availableDecisions":["accept"])")));
    ASSERT_TRUE(handle(request("3", "t2", "u1", R"("command":"c","availableDecisions":["accept"])")));
    EXPECT_TRUE(handle(R"({"method":"turn/started","params":{"threadId":"t1","turn":{"id":"u2"}}})"));
    EXPECT_EQ(code(), "turn-lifecycle-revoked");
    EXPECT_EQ(registry.entries().size(), 2u);
    EXPECT_TRUE(handle(R"({"method":"turn/completed","params":{"threadId":"t1","turn":{"id":"u2"}}})"));
    EXPECT_EQ(registry.entries().size(), 1u);
    EXPECT_TRUE(handle(request("4", "t1", "u2")));
    EXPECT_EQ(code(), "invalid-identity-ended-turn-or-oversized");
    EXPECT_TRUE(handle(R"({"method":"thread/status/changed","params":{"threadId":"t2","status":{"type":"active","activeFlags":["waitingOnApproval"]}}})"));
    EXPECT_EQ(code(), "none");
    EXPECT_EQ(registry.entries().size(), 1u);
    EXPECT_TRUE(handle(R"({"method":"thread/status/changed","params":{"threadId":"t2","status":{"type":"idle"}}})"));
    EXPECT_EQ(code(), "status-revoked");
    EXPECT_TRUE(registry.entries().empty());
}

TEST_F(CodexAppServerApprovalRegistryTest, TurnKeysDoNotCollideWhenIdsHoldColons) {
    subscribed.insert("a:b");
    subscribed.insert("a");
    ASSERT_TRUE(handle(R"({"method":"turn/completed","params":{"threadId":"a:b","turn":{"id":"c"}}})"));
    EXPECT_TRUE(handle(request("1", "a", "b:c")));
    EXPECT_EQ(code(), "accepted");
}

TEST_F(CodexAppServerApprovalRegistryTest, ResolutionOfAnotherThreadsRequestDropsTheConnection) {
    ASSERT_TRUE(handle(request("1", "t1")));
    EXPECT_FALSE(handle(R"({"method":"serverRequest/resolved","params":{"threadId":"t2","requestId":1}})"));
    EXPECT_EQ(code(), "resolution-thread-conflict");
    EXPECT_EQ(registry.entries().size(), 1u);
}

TEST_F(CodexAppServerApprovalRegistryTest, PreconditionsAndUnknownMethods) {
    EXPECT_TRUE(handle(R"({"id":"x","result":{}})"));
    EXPECT_EQ(code(), "none");
    EXPECT_TRUE(handle(request("1", "t9")));
    EXPECT_EQ(code(), "missing-metadata-or-unsubscribed");
    EXPECT_TRUE(handle(R"({"method":"item/tool/requestUserInput","params":{"threadId":"t1"}})"));
    EXPECT_EQ(code(), "unsupported-method-or-invalid-lifecycle");
    EXPECT_TRUE(handle(R"({"method":"serverRequest/resolved","params":{"threadId":"t1","requestId":true}})"));
    EXPECT_EQ(code(), "unsupported-method-or-invalid-lifecycle");
}

TEST_F(CodexAppServerApprovalRegistryTest, FenceExhaustionAsksForANewRegistry) {
    for (int i = 0; i < 4096; ++i)
        ASSERT_TRUE(handle(R"({"method":"serverRequest/resolved","params":{"threadId":"t1","requestId":)" +
                           std::to_string(i) + "}}"));
    EXPECT_FALSE(handle(R"({"method":"serverRequest/resolved","params":{"threadId":"t1","requestId":"last"}})"));
    EXPECT_EQ(code(), "fence-exhausted");
}

TEST_F(CodexAppServerApprovalRegistryTest, RequestTextListsCommandAndPermissionBlocks) {
    ASSERT_TRUE(handle(request("1", "t1", "u1",
                               R"("command":"curl x","reason":"why","cwd":"/w","grantRoot":"/src","networkApprovalContext":null,)"
                               R"("requestedPermissions":{"b":1,"a":[true]},"availableDecisions":["accept","decline","cancel"])")));
    auto info = registry.pendingApprovals().begin()->second;
    EXPECT_EQ(info.requestText,
              std::optional<std::string>("curl x\n\nFile access: \"/src\"\n\nRequested permissions: {\n  \"a\" : [\n    true\n  ],\n  \"b\" : 1\n}"));
    EXPECT_EQ(info.reason, std::optional<std::string>("why"));
    EXPECT_EQ(info.cwd, std::optional<std::string>("/w"));
    EXPECT_EQ(info.availableDecisions, (std::optional<std::vector<std::string>>({"accept", "decline", "cancel"})));
}

TEST_F(CodexAppServerApprovalRegistryTest, RetainEntriesKeepsOnlyNamedThreads) {
    ASSERT_TRUE(handle(request("1", "t1")));
    ASSERT_TRUE(handle(request("2", "t2", "u1", R"("command":"x","availableDecisions":["accept"])")));
    registry.retainEntries({"t2"});
    ASSERT_EQ(registry.entries().size(), 1u);
    EXPECT_EQ(registry.entries().begin()->second.info.appServerTarget->threadID, "t2");
    registry.retainEntries({});
    EXPECT_TRUE(registry.entries().empty());
}

}  // namespace
}  // namespace vazadar
