#pragma once
// Kimi Code's report-only hook calls as hook events: twelve accepted event names, a few
// body members copied into the payload with their byte budgets.
#include <expected>
#include <string_view>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"

namespace vazadar {

inline constexpr size_t kimiHookBodyLimit = 1024 * 1024;

// From the raw body; more than 1 MiB, non-JSON or non-object bodies and unknown event names
// fail with notJSONObject, a missing or invalid "session_id" with missingSessionID.
std::expected<HookEvent, HookDecodeError> kimiHookEvent(std::string_view body, std::string_view eventName,
                                                        Date receivedAt);
// The same from a body the hook intake already decoded.
std::expected<HookEvent, HookDecodeError> kimiHookEventFromJSON(const JSONValue& body, std::string_view eventName,
                                                        Date receivedAt);

}  // namespace vazadar
