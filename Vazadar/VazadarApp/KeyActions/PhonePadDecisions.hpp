#pragma once
// What the phone pad's key input target asks of the controller beyond the keypad's answers: the
// phone versions of allow, deny, send and the question ready time, which check the phone's
// presentation again when they act.
#include <functional>
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class PhonePadDecisions {
public:
    virtual ~PhonePadDecisions() = default;

    virtual bool canDecideFromPhone(bool allow) const = 0;
    // Arms the allow hold on the focused request when `canDecide(allow)` lets it.
    virtual void beginAllowHold(const std::function<bool(bool)>& canDecide) = 0;
    virtual void phoneCompleteAllowHold() = 0;
    virtual void phoneDenyPresentedRequest() = 0;
    virtual std::optional<Date> phoneQuestionReadyAt() const = 0;
    virtual bool phoneCanSendQuestion() const = 0;
    virtual void phoneBeginSendHold() = 0;
    virtual void phoneCompleteSendHold() = 0;
};

}  // namespace vazadar
