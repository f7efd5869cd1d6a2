#pragma once
// An action the domain core authorises for one spawn attempt: starting it or aborting it.
#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct SpawnDispatchAction {
    std::string actionId;
    std::string runId;
    std::string attemptId;
    std::string operation;  // "start" or "abort"
    std::string policyEpoch;
    std::string authorizationBinding;

    bool operator==(const SpawnDispatchAction&) const = default;

    // Only from an object of exactly "action_id", "run_id", "attempt_id", "operation",
    // "policy_epoch" and "authorization_binding", each a non-empty text, with "operation"
    // "start" or "abort".
    static std::optional<SpawnDispatchAction> decode(const JSONValue& value);
};

}  // namespace vazadar
