#pragma once
// Assistant record rule on an already decoded line, for readers that decode once.
#include <optional>
#include <string_view>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscript.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar::ClaudeTranscript {

// The byte pre-test of the assistant rule: the line holds the quoted word "assistant".
bool passesAssistantPreTest(std::string_view line);
// Steps after decoding; only valid for a line that passed the pre-test.
std::optional<AssistantRecord> assistantRecordFromJSON(const JSON& json);

}  // namespace vazadar::ClaudeTranscript
