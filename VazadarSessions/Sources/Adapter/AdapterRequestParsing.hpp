#pragma once
// The "approval" and "question" members of a session object, and the admission of the
// result into a stored session.
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentCapabilities.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterEventChannel.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRequest.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterStoredSession.hpp"

namespace vazadar::AdapterRequestParsing {

struct Parsed {
    enum class Kind { unchanged, cleared, request };
    Kind kind = Kind::unchanged;
    std::optional<AdapterRequest> request;  // with a fresh correlation id
};

// Refusals are AdapterFailure 422 naming the member's path under `prefix`.
Parsed parse(const JSONValue::Object& object, const std::string& prefix);

// Admits the parse result into `stored` (its other fields already updated); `channel` is the
// handler's working copy. Refusals: 422 / 409 "stale_request" as AdapterFailure.
void admit(const Parsed& parsed, AdapterStoredSession& stored, std::optional<AdapterEventChannel>& channel,
           AgentCapabilities capabilities, Date now);

// SHA-256 hex of the questions' sorted-key JSON (an approval hashes "[]").
std::string questionDigest(const AdapterRequest& request);

}  // namespace vazadar::AdapterRequestParsing
