#pragma once
// The phone pad's key input target: forwards to the controller's keypad answers, except that
// allow, deny, send and the question ready times use the phone versions, which check the
// phone's presentation again when they act. Holds the controller without owning it.
#include "Vazadar/VazadarApp/KeyActions/PhonePadDecisions.hpp"
#include "Vazadar/VazadarApp/KeyInput/KeyInputForwarder.hpp"

namespace vazadar {

class PhonePadInputTarget final : public KeyInputForwarder {
public:
    // `keypad` and `phone` are the controller's two faces.
    PhonePadInputTarget(KeyInputTarget& keypad, PhonePadDecisions& phone) : KeyInputForwarder(keypad), phone_(phone) {}

    bool canAllowFocusedRequest() const override { return phone_.canDecideFromPhone(true); }
    bool canDenyFocusedRequest() const override { return phone_.canDecideFromPhone(false); }
    void startAllowHold() override;
    void completeAllowHold() override { phone_.phoneCompleteAllowHold(); }
    void beginDenyPress() override {}
    void clearDenyPress() override {}
    void denyPresentedRequest() override { phone_.phoneDenyPresentedRequest(); }
    std::optional<Date> questionPickAllowedAt() const override { return phone_.phoneQuestionReadyAt(); }
    std::optional<Date> questionShownPickAt() const override { return phone_.phoneQuestionReadyAt(); }
    bool canSendQuestion() const override { return phone_.phoneCanSendQuestion(); }
    void beginSendHold() override { phone_.phoneBeginSendHold(); }
    void sendQuestionAnswer() override { phone_.phoneCompleteSendHold(); }

private:
    PhonePadDecisions& phone_;
};

}  // namespace vazadar
