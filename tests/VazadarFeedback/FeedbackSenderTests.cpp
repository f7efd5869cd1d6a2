#include <gtest/gtest.h>

#include <future>

#include "VazadarFeedback/Upload/FeedbackSender.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

using testing::TestCertificateAuthority;

FeedbackPayload payload(std::string version = "1.4.2") {
    return *FeedbackPayload::make("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9", FeedbackKind::bug, "It broke at a/b", "", version,
                                  "q1w2e3r4t5y6u7i8o9p0aS", std::nullopt);
}

std::optional<bool> sendAndWait(FeedbackSender& sender, const FeedbackPayload& p) {
    std::promise<std::optional<bool>> result;
    sender.send(p, [&](std::optional<bool> accepted) { result.set_value(accepted); });
    return result.get_future().get();
}

TEST(FeedbackSender, OnlyA202WithASmallOkReceiptIsAccepted) {
    const std::string prefix = R"({"ok":true,"pad":")";
    const std::string padded = prefix + std::string(4097 - prefix.size() - 2, 'x') + "\"}";
    ASSERT_EQ(padded.size(), 4097u);
    struct Case {
        unsigned status;
        std::string body;
        bool accepted;
    } cases[] = {
        {202, R"({"ok":true})", true},   {202, R"({"ok":true,"id":"x"})", true}, {200, R"({"ok":true})", false},
        {201, R"({"ok":true})", false},  {202, R"({"ok":false})", false},        {202, "{}", false},
        {202, "not json", false},        {202, R"({"ok":1})", false},            {202, R"([true])", false},
        {202, padded, false},            {307, R"({"ok":true})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FeedbackSender::isAccepted(c.status, c.body), c.accepted) << c.status << " " << c.body.substr(0, 30);
}

class FeedbackSenderExchange : public ::testing::Test {
protected:
    TestCertificateAuthority authority;
    TestCertificateAuthority::Leaf leaf = authority.issue();
};

TEST_F(FeedbackSenderExchange, PostsTheWireFormAndReadsTheReceipt) {
    TelemetryStandIn service(leaf);
    service.script({202, R"({"ok":true})", {{"Set-Cookie", "a=b"}}});
    service.script({200, R"({"ok":true})", {}});
    service.script({202, R"({"ok":true,"pad":")" + std::string(8000, 'x') + "\"}", {}});
    FeedbackSender feedback(service.url("/api/feedback"), HTTPSClient::Options{authority.certificatePEM(), std::nullopt});
    EXPECT_EQ(sendAndWait(feedback, payload()), true);
    EXPECT_EQ(sendAndWait(feedback, payload("1.4")), false);
    EXPECT_EQ(sendAndWait(feedback, payload()), false) << "a large receipt is a refusal";
    const auto received = service.received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/api/feedback");
    EXPECT_EQ(received[0].body, payload().jsonText());
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("User-Agent"), "Vazadar/1.4.2");
    EXPECT_EQ(received[1].header("User-Agent"), "Vazadar/dev");
    EXPECT_EQ(received[1].header("Cookie"), "");
}

TEST_F(FeedbackSenderExchange, RedirectsUntrustedServersSlowRepliesAndNoEndpoint) {
    TelemetryStandIn first(leaf), second(leaf);
    first.script({307, "", {{"Location", second.url("/api/feedback")}}});
    FeedbackSender redirected(first.url("/api/feedback"), HTTPSClient::Options{authority.certificatePEM(), std::nullopt});
    EXPECT_EQ(sendAndWait(redirected, payload()), false);
    EXPECT_EQ(second.count(), 0u);

    TestCertificateAuthority stranger;
    TelemetryStandIn untrusted(stranger.issue());
    FeedbackSender refused(untrusted.url("/api/feedback"), HTTPSClient::Options{authority.certificatePEM(), std::nullopt});
    EXPECT_EQ(sendAndWait(refused, payload()), std::nullopt);
    EXPECT_EQ(untrusted.count(), 0u);

    TelemetryStandIn slow(leaf);
    slow.script({202, R"({"ok":true})", {}, true});
    FeedbackSender impatient(slow.url("/api/feedback"), HTTPSClient::Options{authority.certificatePEM(), std::nullopt}, 0.3);
    EXPECT_EQ(sendAndWait(impatient, payload()), std::nullopt);
    slow.release();

    FeedbackSender none("");
    EXPECT_EQ(sendAndWait(none, payload()), false);
}

}  // namespace
}  // namespace vazadar
