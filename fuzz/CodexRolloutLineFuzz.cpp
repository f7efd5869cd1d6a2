// Arbitrary bytes as one Codex rollout line: the pre-scan, the decoder, and the thread state
// folding the record. Checks the length limits of what a record keeps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VazadarSessions/Sources/Codex/CodexRolloutLineKey.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

using namespace vazadar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    (void)codexRolloutLineKey(line);
    auto record = decodeCodexRolloutLine(line);
    if (!record) return 0;
    if (const auto* message = std::get_if<CodexRolloutEvents::AgentMessage>(&record->event); message && message->text.size() > 2048)
        std::abort();
    if (const auto* started = std::get_if<CodexRolloutEvents::ToolStarted>(&record->event);
        started && started->question && started->question->size() > 200)
        std::abort();
    CodexThreadState state("t", Date{});
    state.applyRolloutRecord(*record, Date{});
    if (state.openTools.size() > CodexThreadState::listLimit) std::abort();
    return 0;
}
