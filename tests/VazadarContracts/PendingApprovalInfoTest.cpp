#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

PendingApprovalInfo makeApproval() {
    PendingApprovalInfo a;
    a.requestID = "req-1";
    a.toolName = "Bash";
    a.commandSummary = "ls -la";
    a.requestedAt = Date{1000};
    a.maxAgeSeconds = 120;
    return a;
}

using Decisions = std::optional<std::vector<std::string>>;
enum class Target { none, desktop, appServer };

PendingApprovalInfo withTarget(Target target, Decisions decisions) {
    auto a = makeApproval();
    if (target == Target::desktop) a.desktopTarget = CodexDesktopApprovalTarget{"t", "h", "i"};
    if (target == Target::appServer) a.appServerTarget = CodexAppServerApprovalTarget{"local", "t", "turn", "item", "req-1"};
    a.availableDecisions = std::move(decisions);
    return a;
}

TEST(PendingApprovalInfoTest, DecisionRulesTable) {
    using O = std::optional<std::string>;
    struct Case {
        Target target;
        Decisions decisions;
        O allow, deny;
        bool supportsAllow, supportsDeny;
    };
    const std::vector<std::string> all{"accept", "decline", "cancel"};
    const std::vector<std::string> acceptCancel{"accept", "cancel"};
    const Case cases[] = {
        // No list: no decision value; only a request without a target is supported.
        {Target::none, std::nullopt, O{}, O{}, true, true},
        {Target::desktop, std::nullopt, O{}, O{}, false, false},
        {Target::appServer, std::nullopt, O{}, O{}, false, false},
        // Empty list behaves like absent for the value.
        {Target::none, std::vector<std::string>{}, O{}, O{}, true, true},
        {Target::appServer, std::vector<std::string>{}, O{}, O{}, false, false},
        {Target::appServer, all, O{"accept"}, O{"decline"}, true, true},
        // Cancel is a deny only without an app-server target.
        {Target::appServer, acceptCancel, O{"accept"}, O{}, true, false},
        {Target::desktop, acceptCancel, O{"accept"}, O{"cancel"}, true, true},
        {Target::none, acceptCancel, O{"accept"}, O{"cancel"}, true, true},
        {Target::desktop, std::vector<std::string>{"decline"}, O{}, O{"decline"}, false, true},
        // Only the exact "accept" allows.
        {Target::desktop, std::vector<std::string>{"Accept", "acceptForSession"}, O{}, O{}, false, false},
        {Target::none, std::vector<std::string>{"Accept"}, O{}, O{}, true, true},
    };
    int row = 0;
    for (const auto& c : cases) {
        auto a = withTarget(c.target, c.decisions);
        EXPECT_EQ(a.decisionValue(true), c.allow) << "row " << row;
        EXPECT_EQ(a.decisionValue(false), c.deny) << "row " << row;
        EXPECT_EQ(a.supportsAllow(), c.supportsAllow) << "row " << row;
        EXPECT_EQ(a.supportsDeny(), c.supportsDeny) << "row " << row;
        ++row;
    }
}

TEST(PendingApprovalInfoTest, BothTargetsDesktopDecidesSupportAppServerBlocksCancel) {
    auto a = withTarget(Target::desktop, std::vector<std::string>{"cancel"});
    a.appServerTarget = CodexAppServerApprovalTarget{"local", "t", "turn", "item", "req-1"};
    EXPECT_EQ(a.decisionValue(false), std::nullopt);
    EXPECT_FALSE(a.supportsDeny());
}

TEST(PendingApprovalInfoTest, AnswerWindowIsInclusive) {
    auto a = makeApproval();
    EXPECT_TRUE(a.isWithinAnswerWindow(Date{1120}));
    EXPECT_FALSE(a.isWithinAnswerWindow(Date{std::nextafter(1120.0, 2000.0)}));
    EXPECT_TRUE(a.isWithinAnswerWindow(Date{500}));  // requested in the future
    a.maxAgeSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(a.isWithinAnswerWindow(Date{1000}));
}

TEST(PendingApprovalInfoTest, JSONRoundTripAndOptionalKeys) {
    auto a = withTarget(Target::appServer, std::vector<std::string>{"accept", "decline"});
    a.shortenedBySource = false;
    a.desktopTarget = CodexDesktopApprovalTarget{"thread", "host", "id"};
    a.command = "rm -rf build";
    a.reason = "clean";
    a.cwd = "/tmp/w";
    a.requestText = "text";
    auto json = toJSON(a);
    EXPECT_EQ(json["shortenedBySource"], false);
    EXPECT_EQ(json["requestedAt"], 1000);
    auto back = decodeJSON<PendingApprovalInfo>(*encodeJSON(a));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, a);
    EXPECT_EQ(hashValue(*back), hashValue(a));

    auto plain = makeApproval();
    EXPECT_EQ(*encodeJSON(plain),
              R"({"commandSummary":"ls -la","maxAgeSeconds":120,"requestID":"req-1","requestedAt":1000,"toolName":"Bash"})");
}

TEST(PendingApprovalInfoTest, DecodingFailures) {
    const std::string base = R"("requestID":"r","toolName":"t","commandSummary":"c")";
    auto noMaxAge = decodeJSON<PendingApprovalInfo>("{" + base + R"(,"requestedAt":1})");
    ASSERT_FALSE(noMaxAge);
    EXPECT_EQ(noMaxAge.error().kind, DecodeError::Kind::keyNotFound);
    EXPECT_FALSE(decodeJSON<PendingApprovalInfo>("{" + base + R"(,"maxAgeSeconds":1})"));

    auto nullText = decodeJSON<PendingApprovalInfo>("{" + base + R"(,"requestedAt":1,"maxAgeSeconds":2,"requestText":null,"extra":[1]})");
    ASSERT_TRUE(nullText);
    EXPECT_FALSE(nullText->requestText);

    auto badDecision = decodeJSON<PendingApprovalInfo>("{" + base + R"(,"requestedAt":1,"maxAgeSeconds":2,"availableDecisions":["accept",3]})");
    ASSERT_FALSE(badDecision);
    EXPECT_EQ(badDecision.error().kind, DecodeError::Kind::typeMismatch);
    EXPECT_EQ(codingPathString(badDecision.error().codingPath), "availableDecisions[1]");

    auto badTarget = decodeJSON<PendingApprovalInfo>(
        "{" + base + R"(,"requestedAt":1,"maxAgeSeconds":2,"appServerTarget":{"host":"local","threadID":"t","turnID":"u","itemID":"i"}})");
    ASSERT_FALSE(badTarget);
    EXPECT_EQ(badTarget.error().kind, DecodeError::Kind::keyNotFound);
    EXPECT_EQ(codingPathString(badTarget.error().codingPath), "appServerTarget");
}

TEST(PendingApprovalInfoTest, EqualityCoversEveryField) {
    auto a = withTarget(Target::none, std::vector<std::string>{"accept", "decline"});
    auto b = a;
    b.cwd = "/x";
    EXPECT_NE(a, b);
    auto c = a;
    c.availableDecisions = std::vector<std::string>{"decline", "accept"};
    EXPECT_NE(a, c);
    auto d = a;
    d.shortenedBySource = false;
    EXPECT_NE(a, d);
    auto e = a;
    e.maxAgeSeconds = -0.0;
    auto f = a;
    f.maxAgeSeconds = 0.0;
    EXPECT_EQ(e, f);
    EXPECT_EQ(hashValue(e), hashValue(f));
}

}  // namespace
}  // namespace vazadar
