// Reading speed of the Claude Code source: transcript tails, journals and the workflow-name
// search over a large transcript.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentLifecycle.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptReader.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscriptTail.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeWorkflowName.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;

using testing::TempFolder;
using testing::appendFile;
using testing::writeFile;

std::string assistantToolLine(int i) {
    return R"({"type":"assistant","uuid":"u)" + std::to_string(i) +
           R"(","message":{"role":"assistant","content":[{"type":"tool_use","id":"toolu_)" + std::to_string(i) +
           R"(","name":"Bash","input":{"command":"ls -la /work/some/folder/with/a/long/name"}}],"stop_reason":"tool_use"}})" "\n";
}

std::string userResultLine(int i, size_t padding) {
    return R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"toolu_)" + std::to_string(i) +
           R"(","content":")" + std::string(padding, 'o') + R"("}]}})" "\n";
}

// About `bytes` of a realistic transcript: tool calls and their results, then a text answer.
std::string transcriptTail(size_t bytes) {
    std::string content;
    for (int i = 0; content.size() < bytes; ++i) content += assistantToolLine(i) + userResultLine(i, 1500);
    content += R"({"type":"assistant","uuid":"last","message":{"content":[{"type":"text","text":"All done."}],"stop_reason":"end_turn"}})" "\n";
    return content;
}

void BM_TailReadCacheHit(benchmark::State& state) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    writeFile(file, transcriptTail(1 << 20));
    ClaudeTranscriptReader reader;
    reader.snapshot(file);
    for (auto _ : state) benchmark::DoNotOptimize(reader.snapshot(file));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TailReadCacheHit);

// Every call finds the file changed (a new answer was appended) and reads its last 256 KiB
// again; no titles in the window, so every line is pre-tested.
void BM_TailRead256KiBChange(benchmark::State& state) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    writeFile(file, transcriptTail(1 << 20));
    ClaudeTranscriptReader reader;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++i;
        appendFile(file, userResultLine(i, 200) + R"({"type":"assistant","uuid":"a)" + std::to_string(i) +
                             R"(","message":{"content":[{"type":"text","text":"Answer."}],"stop_reason":"end_turn"}})" "\n");
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.snapshot(file));
    }
    state.SetBytesProcessed(state.iterations() * ClaudeTranscript::snapshotWindowBytes);
}
BENCHMARK(BM_TailRead256KiBChange);

// Worst case: no text answer and no titles in the window, every line an assistant record.
void BM_TailRead256KiBAllAssistant(benchmark::State& state) {
    TempFolder temp;
    auto file = temp.path() / "s.jsonl";
    std::string content;
    for (int i = 0; content.size() < (1 << 19); ++i) content += assistantToolLine(i);
    writeFile(file, content);
    for (auto _ : state) {
        ClaudeTranscriptReader reader;
        benchmark::DoNotOptimize(reader.snapshot(file));
    }
    state.SetBytesProcessed(state.iterations() * ClaudeTranscript::snapshotWindowBytes);
}
BENCHMARK(BM_TailRead256KiBAllAssistant);

void BM_JournalRead256KiB(benchmark::State& state) {
    TempFolder temp;
    auto session = temp.path() / "projects" / "p" / "s";
    auto journal = session / "subagents" / "workflows" / "r1" / "journal.jsonl";
    std::string content;
    for (int i = 0; content.size() < ClaudeSubagentLifecycle::maximumChunkBytes; ++i) {
        std::string id = "agent" + std::to_string(i % 500);
        content += R"({"type":")" + std::string(i % 3 == 2 ? "result" : "started") + R"(","agentId":")" + id +
                   R"(","timestamp":"2026-01-01T00:00:00.000Z"})" "\n";
    }
    content.resize(ClaudeSubagentLifecycle::maximumChunkBytes);
    content.back() = '\n';
    writeFile(journal, content);
    for (auto _ : state) {
        ClaudeSubagentLifecycle lifecycle;
        benchmark::DoNotOptimize(lifecycle.readJournal(journal, "agent7", true));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.size()));
}
BENCHMARK(BM_JournalRead256KiB);

// A 200 MB session transcript whose "Run ID" line comes last.
struct LargeTranscript {
    LargeTranscript() {
        session = temp.path() / "projects" / "p" / "s";
        std::filesystem::create_directories(session);
        auto transcript = temp.path() / "projects" / "p" / "s.jsonl";
        std::ofstream out(transcript, std::ios::binary | std::ios::trunc);
        std::string block;
        for (int i = 0; i < 64; ++i) block += assistantToolLine(i) + userResultLine(i, 3000);
        while (size + block.size() < 200'000'000) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            size += block.size();
        }
        std::string tail = R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"toolu_wf","name":"Workflow","input":{"script":"export const meta = { name: 'Nightly' }"}}]}})" "\n";
        tail += R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"toolu_wf","content":"Started.\nRun ID: run-42"}]}})" "\n";
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        size += tail.size();
    }
    TempFolder temp;
    std::filesystem::path session;
    int64_t size = 0;
};

LargeTranscript& largeTranscript() {
    static LargeTranscript transcript;
    return transcript;
}

// The run line is searched through the whole file; the name then comes from the tool
// call's script, which is searched from the start again.
void BM_WorkflowNameSearch200MB(benchmark::State& state) {
    auto& transcript = largeTranscript();
    for (auto _ : state) {
        auto name = claudeWorkflowName("run-42", transcript.session);
        if (name != "Nightly") state.SkipWithError("name not found");
    }
    state.SetBytesProcessed(state.iterations() * transcript.size * 2);
}
BENCHMARK(BM_WorkflowNameSearch200MB)->Unit(benchmark::kMillisecond);

}  // namespace
