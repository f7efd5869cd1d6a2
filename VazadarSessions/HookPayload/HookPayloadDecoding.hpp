#pragma once
// Agents' hook JSON to a HookEvent with a normalized, bounded payload.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookPayload/ParsedHookBody.hpp"

namespace vazadar {

// Why a body gives no event.
enum class HookDecodeError { notJSONObject, missingSessionID, missingEventName };

std::string_view toString(HookDecodeError error);

// The body's "hook_event_name" wins over the path's event name.
std::expected<HookEvent, HookDecodeError> hookEvent(const JSONValue& body, std::optional<std::string_view> eventName,
                                                    std::string_view host, const AgentKind& agent, Date receivedAt);
// The same from the parser's tree of a hook body, without converting it to a JSONValue.
std::expected<HookEvent, HookDecodeError> hookEvent(const ParsedHookBody& body, std::optional<std::string_view> eventName,
                                                    std::string_view host, const AgentKind& agent, Date receivedAt);
// The kept keys of a body for an event and agent, each cut to its budget.
JSONValue decodeHookEvent(const JSONValue& body, std::string_view event, const AgentKind& agent);

}  // namespace vazadar
