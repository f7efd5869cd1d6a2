#include <gtest/gtest.h>

#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeServerClient.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiFeatureDetection.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiInteractionIdentity.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerDate.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerSessionRegistry.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiSnapshotResponse.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiWSInteractionFrame.hpp"

namespace vazadar {
namespace {

const std::string approvalJSON =
    R"({"approval_id":"a1","session_id":"s1","agent_id":"main","turn_id":3,"tool_call_id":"c1","tool_name":"Bash",)"
    R"("action":"run","tool_input_display":{"kind":"shell","cwd":"/w"},"created_at":"2025-01-31T10:20:30.5Z",)"
    R"("expires_at":"2025-01-31T10:21:00.5Z"})";

TEST(KimiServerRecords, RequestIDsParseWithAndWithoutGeneration) {
    struct Case {
        std::string id;
        std::optional<int64_t> generation;
    };
    const Case cases[] = {
        {"kimi:o:s:i:d", 1},   {"kimi:o:s:i:d:7", 7},   {"kimi:o:s:i:d:+7", 7}, {"kimi:o:s:i:d:-2", -2},
        {"kimi:o:s:i:d:x", 1}, {"kimi:o:s:i:d:9:more", 9}, {"kimi:o:s:i", std::nullopt}, {"kimo:o:s:i:d", std::nullopt},
    };
    for (const auto& c : cases) {
        auto identity = KimiInteractionIdentity::parse(c.id);
        ASSERT_EQ(identity.has_value(), c.generation.has_value()) << c.id;
        if (!identity) continue;
        EXPECT_EQ(identity->generation, *c.generation) << c.id;
        EXPECT_EQ(identity->owner, "o");
        EXPECT_EQ(identity->digest, "d");
    }
    KimiInteractionIdentity identity{"own", 4, "sess", "int", "dig"};
    EXPECT_EQ(identity.requestID(), "kimi:own:sess:int:dig:4");
    EXPECT_EQ(KimiInteractionIdentity::parse(identity.requestID()), identity);
}

TEST(KimiServerRecords, ApprovalMapsToTheKeysRequest) {
    auto json = JSONValue::decode(approvalJSON);
    auto approval = KimiPendingApproval::fromJSON(*json);
    ASSERT_TRUE(approval.has_value());
    auto info = approval->pendingApprovalInfo("owner", 2);
    ASSERT_TRUE(info.has_value());
    std::string digest = sha256Hex("approval|owner|s1|a1|main|3|c1|Bash|run|run|run|/w|shell|");
    EXPECT_EQ(info->requestID, "kimi:owner:s1:a1:" + digest + ":2");
    EXPECT_EQ(info->commandSummary, "run");
    EXPECT_EQ(info->maxAgeSeconds, 30);
    EXPECT_EQ(info->cwd, "/w");
    EXPECT_EQ(info->requestedAt, Date::fromUnix(1738318830.5));

    struct Age {
        std::string expires;
        double maxAge;
    };
    for (const auto& age : {Age{"", 120}, Age{R"(,"expires_at":1700000600000)", 120}, Age{R"(,"expires_at":1699999000000)", 1}}) {
        auto other = KimiPendingApproval::fromJSON(*JSONValue::decode(
            R"({"approval_id":"a","session_id":"s","agent_id":"g","tool_call_id":"c","tool_name":"t","action":"",)"
            R"("created_at":1700000000000)" + age.expires + "}"));
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->pendingApprovalInfo("o", 1)->maxAgeSeconds, age.maxAge) << age.expires;
    }
    auto noTime = KimiPendingApproval::fromJSON(*JSONValue::decode(
        R"({"approval_id":"a","session_id":"s","agent_id":"g","tool_call_id":"c","tool_name":"t","action":"x"})"));
    ASSERT_TRUE(noTime.has_value());
    EXPECT_FALSE(noTime->pendingApprovalInfo("o", 1).has_value());
    EXPECT_EQ(encodeKimiApprovalDecision(KimiApprovalDecisionType::approved), R"({"decision":"approved","kind":"approval"})");
}

std::string questionJSON(const std::string& secondOptions, const std::string& extra = "") {
    return R"({"question_id":"q1","session_id":"s1","created_at":1700000000000)" + extra +
           R"(,"questions":[{"id":"i1","question":"Which?","options":[{"id":"o1","label":"A"},{"id":"o2","label":"B","description":"b"}]},)"
           R"({"id":"i2","question":"Also?","multi_select":true,"options":)" + secondOptions + "}]}";
}

TEST(KimiServerRecords, QuestionsMapAndAnswersEncode) {
    const std::string three = R"([{"id":"p1","label":"X"},{"id":"p2","label":"Y"},{"id":"p3","label":"Z"}])";
    auto question = KimiPendingQuestion::fromJSON(*JSONValue::decode(questionJSON(three, R"(,"expires_at":1700000030000)")));
    ASSERT_TRUE(question.has_value());
    auto info = question->pendingQuestionInfo("own", 5);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->maxAgeSeconds, 30);
    ASSERT_EQ(info->questions.size(), 2u);
    EXPECT_TRUE(info->questions[1].multiSelect);
    EXPECT_EQ(info->questions[0].options[1].description, "b");
    std::string text = "question|own|s1|q1||0||i1:Which?:::false:[o1:A:,o2:B:b];i2:Also?:::true:[p1:X:,p2:Y:,p3:Z:]";
    EXPECT_EQ(info->digest, sha256Hex(text));
    EXPECT_EQ(info->requestID, "kimi:own:s1:q1:" + sha256Hex(text) + ":5");

    EXPECT_FALSE(KimiPendingQuestion::fromJSON(*JSONValue::decode(questionJSON(R"([{"id":"p1","label":"X"}])"))));

    struct Case {
        std::vector<std::vector<int>> answers;
        std::optional<std::string> body;
    };
    const Case cases[] = {
        {{{1}, {2, 0}},
         R"({"answers":{"i1":{"kind":"single","option_id":"o2"},"i2":{"kind":"multi","option_ids":["p3","p1"]}},"kind":"question","method":"number_key"})"},
        {{{0, 1}, {0}}, std::nullopt},
        {{{0}}, std::nullopt},
        {{{0}, {}}, std::nullopt},
        {{{0}, {3}}, std::nullopt},
        {{{-1}, {0}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeKimiQuestionAnswers(question->questions, c.answers), c.body);
}

TEST(KimiServerRecords, SnapshotsListsAndFrames) {
    auto snapshot = KimiSnapshotResponse::decode(R"({"code":0,"data":{"session":{"id":"s1"},"pending_approvals":[)" +
                                                 approvalJSON + R"(,{"approval_id":""}]}})");
    ASSERT_TRUE(snapshot && snapshot->data && snapshot->data->pending_approvals);
    EXPECT_EQ(snapshot->data->pending_approvals->size(), 1u);
    EXPECT_FALSE(snapshot->data->pending_questions.has_value());
    EXPECT_FALSE(KimiSnapshotResponse::decode(R"({"data":{}})"));
    EXPECT_FALSE(KimiSnapshotResponse::decode(std::string(KimiSnapshotResponse::bodyLimit + 1, ' ')));

    auto list = KimiServerSessionsResponse::decode(
        R"({"code":0,"data":{"items":[{"id":"a","status":")" + std::string(65, 'r') +
        R"("},{"id":"b","title":"T","status":"Running","metadata":{"cwd":"/w"},"updated_at":"2025-01-31T10:20:30+01:00"}],"has_more":true}})");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_FALSE(list->items[0].status.has_value());
    EXPECT_EQ(list->items[1].cwd, "/w");
    EXPECT_EQ(list->items[1].updatedAt, Date::fromUnix(1738315230));
    EXPECT_TRUE(list->hasMore);

    auto frame = KimiWSInteractionFrame::decode(R"({"type":"interaction","session_id":"s","status":"odd","kind":"question"})");
    ASSERT_TRUE(frame.has_value());
    EXPECT_FALSE(frame->status.has_value());
    EXPECT_EQ(frame->kind, KimiWSInteractionFrame::Kind::question);
    EXPECT_FALSE(KimiWSInteractionFrame::decode(std::string(KimiWSInteractionFrame::messageLimit + 1, ' ')));
}

TEST(KimiServerRecords, DatesAndServerSessionIDs) {
    EXPECT_EQ(parseInternetDateTime("2025-01-31T10:20:30Z"), Date::fromUnix(1738318830));
    EXPECT_EQ(parseInternetDateTime("2025-01-31T10:20:30.25Z"), Date::fromUnix(1738318830.25));
    EXPECT_FALSE(parseInternetDateTime("2025-02-30T10:20:30Z"));
    EXPECT_FALSE(parseInternetDateTime("yesterday"));
    JSONValue negative(-1.0);
    EXPECT_FALSE(kimiDate(&negative));
    EXPECT_TRUE(isKimiServerSessionID("session_0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_FALSE(isKimiServerSessionID("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_FALSE(isKimiServerSessionID("session_0F8FAD5B-D9CB-469F-A165-70867728950EE"));
}

TEST(KimiServerRecords, FeatureDetection) {
    const std::string open =
        R"({"paths":{"/api/v1/sessions":{"get":{}},"/api/v1/sessions/{session_id}/snapshot":{"get":{}},)"
        R"("/api/v1/sessions/{session_id}/interactions/{interaction_id}":{"post":{}}}})";
    EXPECT_TRUE(KimiFeatureDetection::evaluate(open, R"({"channels":{"/api/v1/ws":{}}})").isCompatible);
    EXPECT_TRUE(KimiFeatureDetection::evaluate(open, R"({"channels":{"w":{"address":"/api/v1/ws"}}})").isCompatible);
    EXPECT_TRUE(KimiFeatureDetection::evaluate(open, R"({"channels":{},"servers":{"x":{"pathname":"/api/v1/ws"}}})").isCompatible);
    EXPECT_FALSE(KimiFeatureDetection::evaluate(open, R"({"servers":{"x":{"pathname":"/api/v1/ws"}}})").isCompatible);
    std::string extra = open;
    extra.insert(extra.size() - 2, R"(,"/x":"text")");
    EXPECT_FALSE(KimiFeatureDetection::evaluate(extra, R"({"channels":{"/api/v1/ws":{}}})").isCompatible);
    EXPECT_TRUE(KimiFeatureDetection::evaluate("no", "no").isReachable);
}

TEST(KimiServerRecords, OwnersRegistryAndClientTexts) {
    auto a = KimiServerInstance::make("srv", 42, "::1", 5000, 1700000000000, 0, std::nullopt);
    EXPECT_EQ(a.owner, sha256Hex("srv|42|1700000000000.0|::1|5000"));
    EXPECT_EQ(KimiServerInstance::make("srv", 42, "::1", 5000, 2.5, 0, std::nullopt).owner, sha256Hex("srv|42|2.5|::1|5000"));

    KimiServerSessionRegistry registry;
    registry.update("s", "A", "i1");
    registry.update("s", "B", "i2");
    EXPECT_TRUE(registry.hasMultipleOwners("s"));
    EXPECT_FALSE(registry.soleOwner("s"));
    registry.removeOwner("B");
    EXPECT_EQ(registry.soleOwner("s"), "A");
    registry.update("s", "A", std::nullopt);
    EXPECT_TRUE(registry.sessions().empty());

    auto client = KimiCodeServerClient::create(a, "token", std::nullopt, nullptr);
    EXPECT_EQ(client->makeURL("ws", "/api/v1/ws"), "ws://[::1]:5000/api/v1/ws");
    EXPECT_EQ(client->makeURL("http", "api/v1/sessions?page_size=100"), "http://[::1]:5000/api/v1/sessions?page_size=100");
    auto portless = KimiCodeServerClient::create(KimiServerInstance::make("srv", 42, "127.0.0.1", 0, 1, 0, std::nullopt),
                                                 "token", std::nullopt, nullptr);
    std::optional<std::string> body = "unset";
    portless->get("/openapi.json", [&](std::optional<std::string> b) { body = b; });
    EXPECT_FALSE(body.has_value());
    KimiPostReply reply{KimiServerEnvelopeCode::success, 1, std::nullopt};
    portless->postInteraction("s", "i", "{}", [&](KimiPostReply r) { reply = r; });
    EXPECT_EQ(reply, KimiPostReply{});

    EXPECT_EQ(KimiCodeServerClient::closeReasonText(""), "-");
    EXPECT_EQ(KimiCodeServerClient::closeReasonText(std::string(100, 'r')), std::string(80, 'r'));
    EXPECT_EQ(KimiCodeServerClient::closeReasonText("\x01\xff"), "");
    EXPECT_EQ(KimiCodeServerClient::pongReply(R"({"type":"ping","payload":{"nonce":")" + std::string(256, 'n') + "\"}}"),
              R"({"payload":{"nonce":")" + std::string(256, 'n') + R"("},"type":"pong"})");
    EXPECT_FALSE(KimiCodeServerClient::pongReply(R"({"type":"ping","payload":{"nonce":")" + std::string(257, 'n') + "\"}}"));
    const double delays[] = {0.1, 0.2, 0.4, 0.8, 1.6, 1.6, 1.6};
    for (int n = 1; n <= 7; ++n) EXPECT_DOUBLE_EQ(client->reconnectDelay(n), delays[n - 1]) << n;
    int64_t first = KimiCodeServerClient::nextGeneration();
    EXPECT_EQ(KimiCodeServerClient::nextGeneration(), first + 1);
}

}  // namespace
}  // namespace vazadar
