// Speed of the Codex source's reading: the pre-scan against full line decoding, where a long
// rollout is resumed, appended bytes per second, the thread list with 96 threads and the
// state database read.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <string>

#include "VazadarSessions/Sources/Codex/CodexRolloutFile.hpp"
#include "VazadarSessions/Sources/Codex/CodexRolloutLineKey.hpp"
#include "VazadarSessions/Sources/Codex/CodexStateStore.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadList.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
using testing::TempFolder;

const std::string tokenCountLine =
    R"({"timestamp":"2025-06-15T12:00:00.000Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":123456,"cached_input_tokens":120000,"output_tokens":2345,"reasoning_output_tokens":1024,"total_tokens":125801},"last_token_usage":{"input_tokens":3456,"output_tokens":345}},"rate_limits":{"primary":{"used_percent":12.5,"window_minutes":300},"secondary":{"used_percent":3.0,"window_minutes":10080}}}})";

const std::string reasoningLine =
    R"({"timestamp":"2025-06-15T12:00:00.000Z","type":"response_item","payload":{"type":"reasoning","summary":[{"type":"summary_text","text":")" +
    std::string(2000, 'r') + R"("}],"encrypted_content":")" + std::string(4000, 'e') + R"("}})";

std::string toolOutputLine(int i) {
    return R"({"timestamp":"2025-06-15T12:00:00.000Z","type":"response_item","payload":{"type":"function_call_output","call_id":"call_)" +
           std::to_string(i) + R"(","output":")" + std::string(1500, 'o') + R"("}})";
}

// Activity-only lines, with the pre-scan as the reader runs it.
void BM_DecodeLinePrescan(benchmark::State& state) {
    const std::string& line = state.range(0) == 0 ? tokenCountLine : reasoningLine;
    for (auto _ : state) benchmark::DoNotOptimize(decodeCodexRolloutLine(line));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeLinePrescan)->Arg(0)->Arg(1);

// The same lines decoded in full, as they would be without the pre-scan.
void BM_DecodeLineFull(benchmark::State& state) {
    const std::string& line = state.range(0) == 0 ? tokenCountLine : reasoningLine;
    for (auto _ : state) {
        auto value = JSONValue::decode(line);
        benchmark::DoNotOptimize(CodexRolloutRecord::fromObject(*value));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeLineFull)->Arg(0)->Arg(1);

// A 200 MB rollout whose last turn boundary sits 3 MB before its end.
void BM_ResumeOffset200MB(benchmark::State& state) {
    TempFolder folder("cxb");
    auto path = folder / "rollout.jsonl";
    {
        std::string chunk;
        for (int i = 0; chunk.size() < (1 << 20); ++i) chunk += toolOutputLine(i) + "\n";
        std::string marker = R"({"timestamp":"2025-06-15T12:00:00.000Z","type":"event_msg","payload":{"type":"task_started","turn_id":"t"}})" "\n";
        testing::writeFile(path, "");
        for (int i = 0; i < 197; ++i) testing::appendFile(path, chunk);
        testing::appendFile(path, marker);
        for (int i = 0; i < 3; ++i) testing::appendFile(path, chunk);
    }
    uint64_t size = CodexRolloutFile::identity(path)->size;
    for (auto _ : state) benchmark::DoNotOptimize(CodexRolloutFile::resumeOffset(path, size, 0));
    state.counters["fileMB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_ResumeOffset200MB)->Unit(benchmark::kMillisecond);

// Appended bytes read, split and decoded per second (a mix of activity-only and tool lines).
void BM_ReadAppended(benchmark::State& state) {
    TempFolder folder("cxb");
    auto path = folder / "rollout.jsonl";
    std::string content;
    for (int i = 0; content.size() < (16 << 20); ++i) content += (i % 3 ? tokenCountLine : toolOutputLine(i)) + "\n";
    testing::writeFile(path, content);
    for (auto _ : state) {
        CodexRolloutTail tail;
        int64_t records = 0;
        CodexRolloutFile::readAppended(path, tail, content.size(), 8 << 20, [&](std::string_view line) {
            if (decodeCodexRolloutLine(line)) ++records;
        });
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ReadAppended)->Unit(benchmark::kMillisecond);

// The thread list of 96 threads and the equality test that decides whether it is published.
void BM_PublishEquality96(benchmark::State& state) {
    const Date now = Date::fromUnix(1750000000);
    std::map<std::string, CodexThreadState> threads;
    for (int i = 0; i < 96; ++i) {
        std::string id = "thread-" + std::to_string(i);
        CodexThreadState t(id, now);
        t.meta = CodexThreadMeta{id, "/work/p", "codex-tui", CodexThreadKind{CodexThreadKind::User{"cli"}}};
        t.lastRecordAt = now.addingTimeInterval(-i);
        t.message = std::string(1500, 'm');
        for (int k = 0; k < 16; ++k) t.turns.push_back("turn-" + std::to_string(k));
        t.openTools.push_back(CodexOpenTool{"c", "Running"});
        threads[id] = t;
    }
    std::map<std::string, CodexThreadRow> rows;
    std::set<std::string> none;
    CodexThreadListInput in{threads, rows, CodexEngineStatus{true, std::nullopt}, std::nullopt, none, none, 43200, 600, 8, 1800,
                            [](const std::string&) { return CodexThreadDisposition::tracked(); }};
    auto last = presentedCodexThreads(in, now);
    for (auto _ : state) {
        auto list = presentedCodexThreads(in, now);
        benchmark::DoNotOptimize(list == last);
    }
}
BENCHMARK(BM_PublishEquality96);

// threads(since:) on a table of 10,000 rows, 400 of them inside the window.
void BM_StateThreads10k(benchmark::State& state) {
    TempFolder home("cxb");
    sqlite3* db = nullptr;
    sqlite3_open((home / "state_5.sqlite").c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE threads (id TEXT PRIMARY KEY, rollout_path TEXT, name TEXT, title TEXT, cwd TEXT, model TEXT, "
                 "originator TEXT, source TEXT, archived INTEGER, recency_at_ms INTEGER, updated_at_ms INTEGER, thread_source TEXT);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO threads VALUES (?1, '/r.jsonl', 'name', 'title', '/work', 'gpt', 'codex-tui', 'cli', 0, ?2, ?2, 'user')",
                       -1, &insert, nullptr);
    for (int i = 0; i < 10000; ++i) {
        std::string id = "thread-" + std::to_string(i);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, (1750000000LL - i * 100LL) * 1000);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    CodexStateStore store(home.path());
    for (auto _ : state) benchmark::DoNotOptimize(store.threads(Date::fromUnix(1750000000 - 43200)));
}
BENCHMARK(BM_StateThreads10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
