#pragma once
// Antigravity's report-only hook calls as hook events: five hook phases mapped to event names,
// a few body members rewritten into the common payload keys.
#include <expected>
#include <string_view>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"

namespace vazadar {

// From the raw body: notJSONObject for non-JSON or non-object bodies, missingSessionID for a
// "conversationId" that is not a UUID or an artifact folder outside "antigravity",
// missingEventName for a phase not listed.
std::expected<HookEvent, HookDecodeError> antigravityHookEvent(std::string_view body, std::string_view eventName,
                                                               Date receivedAt);
// The same from a body the hook intake already decoded.
std::expected<HookEvent, HookDecodeError> antigravityHookEventFromJSON(const JSONValue& body, std::string_view eventName,
                                                                       Date receivedAt);

}  // namespace vazadar
