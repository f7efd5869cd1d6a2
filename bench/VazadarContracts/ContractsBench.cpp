#include <benchmark/benchmark.h>

#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"

namespace vazadar {
namespace {

// A hook-like body of about `bytes` bytes: an array of small nested records.
std::string hookBody(size_t bytes) {
    std::string body = R"({"hook_event_name":"PostToolUse","session_id":"5f1c","transcript_path":"/home/u/.claude/projects/x.jsonl","items":[)";
    for (int i = 0; body.size() < bytes; ++i) {
        if (i) body += ',';
        body += R"({"tool_name":"Bash","id":)" + std::to_string(i) +
                R"(,"tool_input":{"command":"make -C build/path test","description":"Run the tests \"quickly\" \u00e9"},)"
                R"("ratio":0.125,"flags":[true,false,null],"cwd":"/work/src/project"})";
    }
    body += "]}";
    return body;
}

void BM_JSONValueDecode(benchmark::State& state) {
    const std::string body = hookBody(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto value = JSONValue::decode(body);
        if (!value) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_JSONValueDecode)->Arg(4 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);

void BM_JSONValueRejectDeepNesting(benchmark::State& state) {
    const std::string body(1 << 20, '[');
    for (auto _ : state) {
        auto value = JSONValue::decode(body);
        if (value) state.SkipWithError("accepted");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_JSONValueRejectDeepNesting)->Unit(benchmark::kMicrosecond);

// The 65th level opens only after 1 MB of shallow brackets: the pre-scan reads everything.
void BM_JSONValueRejectDeepNestingAtEnd(benchmark::State& state) {
    std::string body;
    while (body.size() < (1 << 20)) body += "[[]]";
    body += std::string(65, '[');
    for (auto _ : state) {
        auto value = JSONValue::decode(body);
        if (value) state.SkipWithError("accepted");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_JSONValueRejectDeepNestingAtEnd)->Unit(benchmark::kMicrosecond);

// A 1 MB document of brackets inside strings: the pre-scan reads every byte and the reader parses.
void BM_JSONValueDecodeBracketStrings(benchmark::State& state) {
    std::string body = "[";
    while (body.size() < (1 << 20)) body += "\"" + std::string(1000, '[') + "\",";
    body += "0]";
    for (auto _ : state) {
        auto value = JSONValue::decode(body);
        if (!value) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_JSONValueDecodeBracketStrings)->Unit(benchmark::kMicrosecond);

SessionSnapshot fullSnapshot(int subagents) {
    PendingApprovalInfo approval{.requestID = "req-1", .toolName = "Bash", .commandSummary = "make test",
                                 .requestText = "make test in /work", .requestedAt = Date{100}, .maxAgeSeconds = 300,
                                 .command = "make test", .reason = "run tests", .cwd = "/work",
                                 .availableDecisions = std::vector<std::string>{"accept", "decline"}};
    std::vector<SubagentSnapshot> subs;
    for (int i = 0; i < subagents; ++i) {
        subs.push_back(SubagentSnapshot::make("sub-" + std::to_string(i), "claude-code/local/abc", "Explorer", "Explore",
                                              SessionActivity::tool, Date{1}, std::nullopt, "Read", ToolKind::read,
                                              "reading files", "Read src/main.cpp", Date{2}, std::nullopt, i, false,
                                              "find the entry point"));
    }
    auto s = SessionSnapshot::make({
        .id = "0f3c9a1e-5b7d-4c2a-9e8f-123456789abc",
        .agent = AgentKind::claudeCode,
        .host = "local",
        .title = "Refactor the session tracker",
        .cwd = "/home/user/src/vazadar",
        .project = "vazadar",
        .model = "claude-opus",
        .activity = SessionActivity::waitingPermission,
        .activitySince = Date{100},
        .toolLabel = "Bash",
        .toolKind = ToolKind::shell,
        .messageText = std::string(400, 'm'),
        .messageID = "msg_01",
        .statusDetail = "Bash: make test",
        .subagentCount = subagents,
        .slot = 3,
        .pid = 4242,
        .openURL = std::nullopt,
        .isBackground = false,
        .receivesHooks = true,
        .lastEventAt = Date{120},
        .requestText = "make test in /work",
        .pendingApproval = approval,
        .subagents = std::move(subs),
    });
    s.topicPinContext = TopicPinContext{"topic", 1, 2};
    return s;
}

void BM_SessionSnapshotEqual(benchmark::State& state) {
    const auto a = fullSnapshot(static_cast<int>(state.range(0)));
    const auto b = fullSnapshot(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_SessionSnapshotEqual)->Arg(0)->Arg(4);

// Equal up to the last field: the worst case of a change that equality must find.
void BM_SessionSnapshotDifferInLastField(benchmark::State& state) {
    const auto a = fullSnapshot(4);
    auto b = fullSnapshot(4);
    b.topicPinContext->navigationRevision = 3;
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_SessionSnapshotDifferInLastField);

void BM_SessionSnapshotHash(benchmark::State& state) {
    const auto a = fullSnapshot(4);
    for (auto _ : state) benchmark::DoNotOptimize(hashValue(a));
}
BENCHMARK(BM_SessionSnapshotHash);

}  // namespace
}  // namespace vazadar

