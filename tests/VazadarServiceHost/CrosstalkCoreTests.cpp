// Crosstalk in the domain core: sessions bound to MCP connections, conversations the user
// opens, deliveries through inbox, acknowledgement, withdrawal, pause, revocation and expiry,
// questions to the user, rebinding, and the application's snapshot and export.
#include "tests/VazadarServiceHost/DomainCoreFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::DomainCoreTest;

class CrosstalkCoreTest : public DomainCoreTest {
protected:
    std::string registerAs(const AuthenticatedPeer& peer, const std::string& name, const std::string& extra = "") {
        JSONValue registered = tool(peer, "crosstalk_register", R"({"session":")" + name + "\"" + extra + "}");
        return textAt(registered, {"session", "sessionId"});
    }
    std::string project() {
        fs::create_directories(temp / "proj");
        return (temp / "proj").string();
    }
    // The states of a message's deliveries, as "recipient=state" in order.
    std::vector<std::string> deliveries(const AuthenticatedPeer& peer, const std::string& messageId) {
        std::vector<std::string> out;
        JSONValue status = tool(peer, "crosstalk_status", R"({"id":")" + messageId + R"("})");
        const JSONValue* recipients = status.member("message") ? status.member("message")->member("recipients") : nullptr;
        if (!recipients) return {"<" + *status.sortedJSONData() + ">"};
        for (const auto& r : *recipients->arrayValue())
            out.push_back(std::string(*r.member("recipientSessionId")->stringValue()) + "=" + std::string(*r.member("state")->stringValue()) +
                          (r.member("uncertain")->boolValue() == true ? "?" : ""));
        return out;
    }
    std::vector<std::string> inboxBodies(const AuthenticatedPeer& peer, std::string& cursor) {
        JSONValue inbox = tool(peer, "crosstalk_inbox", cursor.empty() ? "{}" : R"({"cursor":")" + cursor + R"("})");
        std::vector<std::string> out;
        for (const auto& m : *inbox.member("messages")->arrayValue())
            out.push_back(std::string(*m.member("kind")->stringValue()) + ":" + (m.member("body") ? std::string(*m.member("body")->stringValue()) : ""));
        cursor = textAt(inbox, {"cursor"});
        return out;
    }
    std::string send(const AuthenticatedPeer& peer, const std::string& to, const std::string& body, const std::string& key = "") {
        JSONValue sent = tool(peer, "crosstalk_send", R"({"to":")" + to + R"(","body":")" + body + "\"" +
                                                          (key.empty() ? "" : R"(,"idempotency_key":")" + key + "\"") + "}");
        return textAt(sent, {"message", "messageId"});
    }
};

TEST_F(CrosstalkCoreTest, MessagesTravelOnlyWithinConversations) {
    const AuthenticatedPeer a = mcp("crosstalk", "ca"), b = mcp("crosstalk", "cb"), c = mcp("crosstalk", "cc");
    EXPECT_EQ(toolFailure(a, "crosstalk_peers"), "NOT_REGISTERED");
    const std::string folder = project();
    const std::string alpha = registerAs(a, "alpha", R"(,"project":")" + folder + "\"");
    const std::string beta = registerAs(b, "beta", R"(,"project":")" + folder + R"(","model":"m1")");
    const std::string gamma = registerAs(c, "gamma");
    EXPECT_EQ(toolFailure(a, "crosstalk_register", R"({"session":"another"})"), "ALREADY_REGISTERED");
    EXPECT_EQ(names(*tool(a, "crosstalk_peers").member("peers"), "sessionId"), std::vector<std::string>{beta});
    EXPECT_EQ(names(*tool(c, "crosstalk_peers").member("peers"), "sessionId"), std::vector<std::string>{});

    // Only a conversation the user opened carries messages.
    EXPECT_EQ(toolFailure(a, "crosstalk_send", R"({"to":")" + beta + R"(","body":"hi"})"), "FORBIDDEN");
    JSONValue dm = result("crosstalk.open_direct", R"({"project":")" + folder + R"(","sessionA":")" + alpha + R"(","sessionB":")" + beta + R"("})");
    const std::string dmId = textAt(dm, {"channel", "channelId"});
    EXPECT_EQ(textAt(result("crosstalk.open_direct", R"({"project":")" + folder + R"(","sessionA":")" + beta + R"(","sessionB":")" + alpha + R"("})"),
                   {"channel", "channelId"}),
              dmId);
    const std::string hi = send(a, beta, "hi", "k1");
    EXPECT_EQ(send(a, beta, "hi again", "k1"), hi);
    EXPECT_EQ(toolFailure(a, "crosstalk_send", R"({"to":")" + gamma + R"(","body":"x"})"), "FORBIDDEN");
    EXPECT_EQ(toolFailure(c, "crosstalk_send", R"({"to":")" + dmId + R"(","body":"x"})"), "FORBIDDEN");
    EXPECT_EQ(toolFailure(a, "crosstalk_send", R"({"to":")" + beta + R"(","body":")" + std::string(8193, 'x') + R"("})"), "INVALID_ARGUMENT");
    EXPECT_EQ(toolFailure(a, "crosstalk_send", R"({"to":")" + beta + R"(","body":"\u0001"})"), "INVALID_ARGUMENT");
    // 8192 bytes exactly, four of the characters taking two bytes each.
    EXPECT_NE(send(a, beta, std::string(8184, 'x') + "\u00e9\u00e9\u00e9\u00e9").find("xm_"), std::string::npos);
    EXPECT_EQ(toolFailure(a, "crosstalk_send", R"({"to":")" + beta + R"(","body":")" + std::string(8185, 'x') + R"(\u00e9\u00e9\u00e9\u00e9"})"),
              "INVALID_ARGUMENT");
    EXPECT_EQ(toolFailure(c, "crosstalk_status", R"({"id":")" + hi + R"("})"), "NOT_FOUND_OR_NOT_VISIBLE");
    EXPECT_EQ(deliveries(a, hi), std::vector<std::string>{beta + "=queued"});

    // The inbox hands each message once; the receipt goes back to the sender.
    std::string cursor;
    EXPECT_EQ(inboxBodies(b, cursor).size(), 2u);
    EXPECT_EQ(deliveries(a, hi), std::vector<std::string>{beta + "=delivered_to_adapter?"});
    EXPECT_TRUE(inboxBodies(b, cursor).empty());
    JSONValue acked = tool(b, "crosstalk_ack", R"({"ids":[")" + hi + R"(","xm_unknown"]})");
    EXPECT_EQ(*acked.member("unknown"), json(R"(["xm_unknown"])"));
    EXPECT_EQ(deliveries(a, hi), std::vector<std::string>{beta + "=acknowledged_by_session"});
    std::string alphaCursor;
    EXPECT_EQ(inboxBodies(a, alphaCursor), std::vector<std::string>{"acknowledgement:"});

    // Paused deliveries wait; withdrawal takes back only what is still queued.
    result("crosstalk.set_paused", R"({"sessionId":")" + beta + R"(","paused":true})");
    const std::string two = send(a, beta, "two");
    EXPECT_TRUE(inboxBodies(b, cursor).empty());
    EXPECT_EQ(toolFailure(b, "crosstalk_withdraw", R"({"id":")" + two + R"("})"), "FORBIDDEN");
    JSONValue withdrawn = tool(a, "crosstalk_withdraw", R"({"id":")" + two + R"("})");
    EXPECT_EQ(*withdrawn.member("withdrawn"), json("[\"" + beta + "\"]"));
    EXPECT_TRUE(withdrawn.member("kept")->arrayValue()->empty());
    result("crosstalk.set_paused", R"({"sessionId":")" + beta + R"(","paused":false})");
    const std::string three = send(a, beta, "three");
    EXPECT_EQ(inboxBodies(b, cursor), std::vector<std::string>{"message:three"});
    JSONValue late = result("crosstalk.withdraw", R"({"messageId":")" + three + R"("})");
    EXPECT_EQ(late.member("kept")->arrayValue()->size(), 1u);
    EXPECT_EQ(deliveries(a, two), std::vector<std::string>{beta + "=withdrawn"});

    // A named channel reaches its active members; a revoked member's deliveries end.
    JSONValue team = result("crosstalk.create_channel", R"({"project":")" + folder + R"(","name":"team"})");
    const std::string teamId = textAt(team, {"channel", "channelId"});
    for (const auto& s : {alpha, beta, gamma}) result("crosstalk.add_member", R"({"channelId":")" + teamId + R"(","sessionId":")" + s + R"("})");
    EXPECT_EQ(failure("crosstalk.add_member", R"({"channelId":")" + dmId + R"(","sessionId":")" + gamma + R"("})"), "-32000 FORBIDDEN");
    const std::string all = send(a, teamId, "to all");
    EXPECT_EQ(deliveries(a, all), (std::vector<std::string>{beta + "=queued", gamma + "=queued"}));
    result("crosstalk.revoke_membership", R"({"channelId":")" + teamId + R"(","sessionId":")" + gamma + R"("})");
    EXPECT_EQ(deliveries(a, all), (std::vector<std::string>{beta + "=queued", gamma + "=revoked"}));
    EXPECT_EQ(toolFailure(c, "crosstalk_send", R"({"to":")" + teamId + R"(","body":"x"})"), "FORBIDDEN");
    // At most eight active members; the revoked one makes room.
    for (int i = 0; i < 7; ++i) {
        const std::string extra = registerAs(mcp("crosstalk", "cm" + std::to_string(i)), "member" + std::to_string(i));
        const std::string added = R"({"channelId":")" + teamId + R"(","sessionId":")" + extra + R"("})";
        if (i < 6) {
            result("crosstalk.add_member", added);
        } else {
            EXPECT_EQ(failure("crosstalk.add_member", added), "-32000 LIMIT_REACHED");
        }
    }
    // Mapping gamma into the project makes it a peer of alpha's.
    result("crosstalk.map_project", R"({"sessionId":")" + gamma + R"(","project":")" + folder + R"("})");
    EXPECT_EQ(names(*tool(c, "crosstalk_peers").member("peers"), "sessionId"), (std::vector<std::string>{alpha, beta}));

    // The application's snapshot and export.
    JSONValue snapshot = result("ui.crosstalk");
    std::vector<std::string> first = names(*snapshot.member("sessions"), "sessionId");
    first.resize(3);
    EXPECT_EQ(first, (std::vector<std::string>{alpha, beta, gamma}));
    const JSONValue& betaRow = snapshot.member("sessions")->arrayValue()->at(1);
    EXPECT_EQ(textAt(betaRow, {"inboundCapability"}), "bounded_wait");
    EXPECT_EQ(textAt(betaRow, {"display", "model"}), "m1");
    EXPECT_EQ(textAt(betaRow, {"state"}), "active");
    EXPECT_EQ(names(*snapshot.member("channels"), "kind"), (std::vector<std::string>{"dm", "channel"}));
    JSONValue exported = result("crosstalk.export", R"({"channelId":")" + dmId + R"("})");
    EXPECT_NE(textAt(exported, {"text"}).find("alpha: hi\n"), std::string::npos) << textAt(exported, {"text"});
    EXPECT_NE(textAt(exported, {"jsonl"}).find(R"("type":"message")"), std::string::npos);
    result("crosstalk.delete_retained", R"({"channelId":")" + dmId + R"("})");
    EXPECT_EQ(textAt(tool(a, "crosstalk_status", R"({"id":")" + hi + R"("})"), {"message", "bodyPurged"}), "true");

    // Seven days on, what was never delivered expires.
    wall = wall.load() + 7 * 24 * 3600 * 1000.0 + 1;
    EXPECT_EQ(deliveries(a, all), (std::vector<std::string>{beta + "=expired", gamma + "=revoked"}));
}

TEST_F(CrosstalkCoreTest, QuestionsToTheUserAndRebinding) {
    const AuthenticatedPeer a = mcp("crosstalk", "ca");
    const std::string alpha = registerAs(a, "alpha");
    const std::string asked = send(a, "user", "may I?");
    JSONValue panel = result("ui.attention");
    const JSONValue& entry = panel.member("entries")->arrayValue()->front();
    EXPECT_EQ(textAt(entry, {"request", "kind"}), "question");
    EXPECT_EQ(textAt(entry, {"request", "body", "text"}), "may I?");
    const std::string requestId = textAt(entry, {"request", "requestId"});
    const std::string version = textAt(entry, {"request", "version"});
    result("attention.decide", R"({"requestId":")" + requestId + R"(","version":)" + version + R"(,"choice":"answer","answer":"yes"})");
    std::string cursor;
    EXPECT_EQ(inboxBodies(a, cursor), std::vector<std::string>{"message:yes"});
    EXPECT_EQ(deliveries(a, asked), std::vector<std::string>{"user=acknowledged_by_session"});

    // Unregistering keeps the session; registering again takes it back.
    EXPECT_EQ(textAt(tool(a, "crosstalk_unregister"), {"state"}), "retired");
    EXPECT_EQ(registerAs(a, "alpha"), alpha);

    // A revoked registration leaves the session waiting for the user to rebind it.
    result("registrations.revoke", R"({"registration_id":")" + a.registration + R"("})");
    EXPECT_EQ(textAt(result("ui.crosstalk").member("sessions")->arrayValue()->front(), {"state"}), "rebind_required");
    const AuthenticatedPeer renewed = mcp("crosstalk", "cr");
    EXPECT_EQ(toolFailure(renewed, "crosstalk_register", R"({"session":"alpha"})"), "REBIND_REQUIRED");
    EXPECT_EQ(failure("crosstalk.rebind", R"({"sessionId":"xs_none"})"), "-32000 NOT_FOUND_OR_NOT_VISIBLE");
    result("crosstalk.rebind", R"({"sessionId":")" + alpha + R"("})");
    EXPECT_EQ(registerAs(renewed, "alpha"), alpha);
    EXPECT_EQ(textAt(result("ui.crosstalk").member("sessions")->arrayValue()->front(), {"state"}), "active");
    // Another registration cannot take an active session.
    EXPECT_EQ(toolFailure(mcp("crosstalk", "cx"), "crosstalk_register", R"({"session":"alpha"})"), "FORBIDDEN");
}

}  // namespace
}  // namespace vazadar
