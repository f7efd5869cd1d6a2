// Arbitrary bytes as a hook body: JSON decoding, payload normalization for each agent, and
// the held-request readers. Checks that kept strings stay within their budgets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "VazadarSessions/HookPayload/ApprovalFields.hpp"
#include "VazadarSessions/HookServer/HookDecisionReplies.hpp"
#include "VazadarSessions/HookPayload/HookPayloadDecoding.hpp"

using namespace vazadar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const events[] = {"PreToolUse", "PermissionRequest", "Stop", "SessionStart", "MessageDisplay", "Notification", "X"};
    static const AgentKind agents[] = {AgentKind::claudeCode, AgentKind::codex, AgentKind::zcode, AgentKind("com.example")};
    const char* event = events[data[0] % 7];
    const AgentKind& agent = agents[(data[0] >> 3) % 4];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto body = JSONValue::decode(bytes);
    if (body) {
        auto decoded = hookEvent(*body, std::string_view(event), (data[0] & 0x80) ? "local" : "remote", agent, Date{});
        if (decoded) {
            if (const JSONValue* cwd = decoded->payload.member("cwd"); cwd && cwd->stringValue() && cwd->stringValue()->size() > 1024)
                std::abort();
            if (const JSONValue* label = decoded->payload.member("tool_label");
                label && label->stringValue() && label->stringValue()->size() > 200)
                std::abort();
        }
    }
    auto fields = ApprovalFields::fromBody(bytes);
    (void)hookInputDigest(bytes);
    if (auto question = heldQuestion(bytes)) {
        std::vector<std::vector<int>> answers;
        for (const auto& q : question->questions) answers.push_back({static_cast<int>(q.options.size()) - 1});
        if (!answersMatchQuestions(answers, question->questions)) std::abort();
        if (auto reply = questionAnswerReply(bytes, question->questions, answers); reply && reply->body.size() > 65536) std::abort();
    }
    return 0;
}
