// The controller's reaction to the phone pad service's status and to phone answers while the
// user is away.
#include <gtest/gtest.h>

#include <mutex>

#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// The phone pad service's side as the controller sees it; records what is sent back.
class RecordingPhonePad final : public PhonePadServing {
public:
    PhonePadStatus status() const override { return {}; }
    void setOnStatusChange(std::function<void(PhonePadStatus)>) override {}
    void setOnApprovalRequested(ApprovalRequested) override {}
    void setOnApprovalEnded(std::function<void(std::string)>) override {}
    void setOnApprovalUnsupported(std::function<void(std::string)>) override {}
    void setListening(bool) override {}
    void setApprovalsOpen(bool) override {}
    void resolveApproval(const std::string&, bool) override {}
    PhoneApprovalHoldOffs approvalHoldOffs() const override { return {}; }
    void clearApprovalHoldOff(const std::string&) override {}
    void recheckPhones() override {}
    void sendSettings() override {}
    void setDisplayAway(bool) override {}
    void refreshLayout() override { ++layoutRefreshes; }
    void setLocked(bool, const std::set<std::string>&) override {}
    void disconnectAll(const std::string&) override {}
    void inputHandled() override { ++inputsHandled; }
    void sendAwayAnswerResult(const std::string& connectionID, const std::string& result) override {
        std::lock_guard guard(mutex);
        results.emplace_back(connectionID, result);
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> results;
    int inputsHandled = 0;
    int layoutRefreshes = 0;
};

// An Away engine that answers every phone answer with a fixed result.
class AnsweringAwayEngine final : public AwayEngineControlling {
public:
    std::string computerID() const override { return "computer-1"; }
    void refreshPresence(ServiceCompletion completion) override { callCompletion(completion); }
    void hold(const AwayHeldRequest&, ServiceCompletion completion) override { callCompletion(completion); }
    void release(const std::string&, const std::string&, AwayReleaseReason, ServiceCompletion completion) override {
        callCompletion(completion);
    }
    void releaseAll(AwayReleaseReason, ServiceCompletion completion) override { callCompletion(completion); }
    void sessionRemoved(const std::string&) override {}
    void sessionBecameBusy(const std::string&) override {}
    void turnEnded(const AwayTurnSnapshot&, const AwayIdleTurnBinding&) override {}
    void receiveAnswer(const JSONValue&, const AuthorizedPhone& phone, const std::string& requestID,
                       const std::string& nonce, ServiceResultCompletion<std::string> completion) override {
        completion(R"({"nonce":")" + nonce + R"(","ok":true,"phone":")" + phone.id + R"(","requestId":")" + requestID +
                   R"("})");
    }
};

PhonePadStatus connectedStatus(int64_t phones) {
    PhonePadStatus status;
    status.running = true;
    status.connected = phones;
    for (int64_t i = 0; i < phones; ++i) status.connectedPhoneIDs.insert("phone-" + std::to_string(i));
    return status;
}

}  // namespace

TEST(PhonePadStatusHandling, RenderModesAreStoredPerPhoneAndWrittenOnlyOnChange) {
    KeyActionRig rig;
    rig.rig.defaults->set("vazadar.app.phoneRenderModes", toJSON(*JSONValue::decode(R"({"B":"phone"})")));
    auto& controller = rig.start();
    auto status = connectedStatus(1);
    status.renderModes = {{"A", PadRenderMode::mac}};
    controller.applyPhonePadStatus(status);
    const auto stored = rig.rig.defaults->dictionary("vazadar.app.phoneRenderModes");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*JSONValue::fromJSON(*stored), *JSONValue::decode(R"({"A":"mac","B":"phone"})"));
    EXPECT_EQ(controller.phonePadStatus(), status);

    int writes = 0;
    const auto observer = rig.rig.defaults->addObserver([&](const std::string& key) {
        writes += key == "vazadar.app.phoneRenderModes";
    });
    controller.applyPhonePadStatus(status);
    EXPECT_EQ(writes, 0);
    rig.rig.defaults->removeObserver(observer);
}

TEST(PhonePadStatusHandling, KeysGoDarkWhileAwayOnlyWithoutAnAwayPhoneAndResumeOnce) {
    KeyActionRig rig;
    auto& controller = rig.start();
    AppControllerTestAccess::setKeysWhileAway(controller, KeysWhileAway::suspended);
    AppControllerTestAccess::setAway(controller, true, true);
    struct Step {
        int64_t phones;
        bool suspended;
    };
    for (const auto& step : {Step{1, false}, Step{0, true}, Step{0, true}, Step{1, false}, Step{1, false}}) {
        SCOPED_TRACE(step.phones);
        controller.applyPhonePadStatus(connectedStatus(step.phones));
        EXPECT_EQ(AppControllerTestAccess::suspendedForAway(controller), step.suspended);
    }
    AppControllerTestAccess::setKeysWhileAway(controller, KeysWhileAway::orbsOnly);
    controller.applyPhonePadStatus(connectedStatus(0));
    EXPECT_FALSE(AppControllerTestAccess::suspendedForAway(controller));
}

TEST(AwayAnswers, AnAnswerWithoutAnEngineIsRefusedAndOneWithAnEngineIsHandedToIt) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto pad = std::make_shared<RecordingPhonePad>();
    AppControllerTestAccess::setPhonePad(controller, pad);
    const AuthorizedPhone phone{"phone-1", "Phone", "key"};

    controller.receiveAwayAnswer("conn-1", phone, *JSONValue::decode(R"({"requestId":"r1"})"));
    ASSERT_TRUE(rig.rig.runUntil([&] { return pad->results.size() == 1; }));
    EXPECT_EQ(pad->results[0].first, "conn-1");
    EXPECT_EQ(*JSONValue::decode(pad->results[0].second),
              *JSONValue::decode(R"({"nonce":"","ok":false,"reason":"unavailable","requestId":"r1","status":"refused"})"));

    AppControllerTestAccess::setAwayEngine(controller, std::make_shared<AnsweringAwayEngine>());
    controller.receiveAwayAnswer("conn-2", phone, *JSONValue::decode(R"({"requestId":"r2","nonce":"n2"})"));
    ASSERT_TRUE(rig.rig.runUntil([&] { return pad->results.size() == 2; }));
    EXPECT_EQ(pad->results[1].first, "conn-2");
    EXPECT_EQ(*JSONValue::decode(pad->results[1].second),
              *JSONValue::decode(R"({"nonce":"n2","ok":true,"phone":"phone-1","requestId":"r2"})"));
}

TEST(PhonePadInput, EveryPressHandedOverIsReportedHandledEvenWhenItsTicketWasCancelled) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto pad = std::make_shared<RecordingPhonePad>();
    AppControllerTestAccess::setPhonePad(controller, pad);
    PadInputTicket cancelled;
    cancelled.valid->store(false);
    controller.receivePhoneInput("conn-1", 0, true, cancelled);
    controller.receivePhoneInput("conn-1", 0, false, PadInputTicket{});
    ASSERT_TRUE(rig.rig.runUntil([&] { return pad->inputsHandled == 2; }));
    // Only the valid one became the active phone input.
    EXPECT_EQ(controller.activePhoneConnectionID(), std::optional<std::string>("conn-1"));
}
