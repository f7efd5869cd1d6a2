// Speed of the Antigravity source's reading: the conversation list unchanged (answered from
// the cache) and with one row changed, the summary scan and question parse of a large record,
// the loopback listening ports of a process holding thousands of sockets, whether the app runs
// (asked on every publish) and a focus press's lookup of the app's language server.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Net/LoopbackListeningPorts.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationFocus.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestion.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityStore.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySummaryScan.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace {

using namespace vazadar;

const std::string conversation = "11111111-2222-4333-8444-555555555555";

struct Proto {
    std::string data;
    Proto& varint(uint64_t field, uint64_t value) {
        put(field << 3);
        put(value);
        return *this;
    }
    Proto& bytes(uint64_t field, const std::string& value) {
        put(field << 3 | 2);
        put(value.size());
        data += value;
        return *this;
    }
    void put(uint64_t value) {
        while (value >= 0x80) {
            data.push_back(static_cast<char>((value & 0x7F) | 0x80));
            value >>= 7;
        }
        data.push_back(static_cast<char>(value));
    }
};

// A record of about 1 MiB: many top-level fields around a four-question ask step.
std::string largeRecord() {
    const std::string trajectory = "99999999-8888-4777-8666-555555555555";
    Proto list;
    for (int q = 0; q < 4; ++q) {
        Proto question;
        question.bytes(1, "Question " + std::to_string(q) + std::string(300, '?'));
        for (int o = 0; o < 4; ++o)
            question.bytes(2, Proto().bytes(1, "id-" + std::to_string(o)).bytes(2, "Option " + std::to_string(o)).data);
        list.bytes(1, question.data);
    }
    Proto reference;
    reference.bytes(1, trajectory).varint(2, 7).bytes(4, conversation);
    Proto metadata;
    metadata.bytes(12, "12345678-1234-4234-8234-123456789abc").bytes(20, reference.data);
    Proto step;
    step.varint(1, 132).varint(4, 9).bytes(5, metadata.data).bytes(56, Proto().bytes(22, list.data).data).bytes(140, "x");
    Proto summary;
    for (int i = 0; i < 4000; ++i) summary.bytes(3, std::string(250, 'p'));
    summary.bytes(4, trajectory).bytes(8, Proto().bytes(1, step.data).varint(2, 7).data);
    return summary.data;
}

void exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

struct Database {
    testing::TempFolder folder{"agybench"};
    sqlite3* db = nullptr;
    Database() {
        sqlite3_open((folder / "conversation_summaries.db").c_str(), &db);
        exec(db, "CREATE TABLE conversation_summaries (conversation_id TEXT, title TEXT, status TEXT, "
                 "last_modified_time TEXT, last_user_input_time TEXT, workspace_uris TEXT, not_fully_idle INTEGER, "
                 "app_data_dir TEXT, parent_conversation_id TEXT, nesting_depth INTEGER, killed INTEGER, "
                 "step_count INTEGER, last_user_input_step_index INTEGER, raw_summary BLOB)");
        exec(db, "BEGIN");
        for (int i = 0; i < 128; ++i) {
            char id[40];
            std::snprintf(id, sizeof id, "%08x-0000-4000-8000-000000000000", i);
            exec(db, std::string("INSERT INTO conversation_summaries VALUES ('") + id + "', 'Title " +
                         std::to_string(i) + "', 'CASCADE_RUN_STATUS_RUNNING', '2026-12-17T10:00:00Z', "
                         "'2026-12-17T09:00:00Z', '[\"file:///home/me/p" + std::to_string(i % 16) +
                         "\"]', 1, '/home/me/.gemini/antigravity', '', 0, 0, 40, 10, X'0a0178')");
        }
        exec(db, "COMMIT");
    }
    ~Database() { sqlite3_close(db); }
};

void BM_AntigravityReadUnchanged(benchmark::State& state) {
    Database database;
    AntigravityStore store(database.folder.path(), std::make_shared<AntigravityResultCache>(), [] { return Date::now(); },
                           10);
    store.readConversations();
    for (auto _ : state) benchmark::DoNotOptimize(store.readConversations());
}
BENCHMARK(BM_AntigravityReadUnchanged)->Unit(benchmark::kMicrosecond);

void BM_AntigravityReadOneRowChanged(benchmark::State& state) {
    Database database;
    AntigravityStore store(database.folder.path(), std::make_shared<AntigravityResultCache>(), [] { return Date::now(); },
                           10);
    store.readConversations();
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        exec(database.db, "UPDATE conversation_summaries SET title = 'Changed " + std::to_string(++n) +
                              "' WHERE conversation_id = '00000005-0000-4000-8000-000000000000'");
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.readConversations());
    }
}
BENCHMARK(BM_AntigravityReadOneRowChanged)->Unit(benchmark::kMicrosecond);

void BM_AntigravitySummaryScanLargeRecord(benchmark::State& state) {
    const std::string record = largeRecord();
    auto readByte = [&](uint32_t offset) -> std::optional<uint8_t> { return static_cast<uint8_t>(record[offset]); };
    for (auto _ : state) benchmark::DoNotOptimize(scanSummary(record.size(), readByte));
    state.counters["bytes"] = static_cast<double>(record.size());
}
BENCHMARK(BM_AntigravitySummaryScanLargeRecord)->Unit(benchmark::kMicrosecond);

void BM_AntigravityQuestionParseLargeRecord(benchmark::State& state) {
    const std::string record = largeRecord();
    AntigravityWireReader::ReadByte readByte = [&](uint32_t offset) -> std::optional<uint8_t> {
        if (offset >= record.size()) return std::nullopt;
        return static_cast<uint8_t>(record[offset]);
    };
    AntigravityWireReader::ReadBytes readBytes = [&](AntigravityWireReader::Range range) -> std::optional<std::string> {
        return record.substr(range.lower, range.count());
    };
    if (!AntigravityQuestion::parse(conversation, record.size(), readByte, readBytes)) state.SkipWithError("no question");
    for (auto _ : state) benchmark::DoNotOptimize(AntigravityQuestion::parse(conversation, record.size(), readByte, readBytes));
}
BENCHMARK(BM_AntigravityQuestionParseLargeRecord)->Unit(benchmark::kMicrosecond);

void BM_ListeningLoopbackPorts(benchmark::State& state) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> sockets;
    for (int64_t i = 0; i < state.range(0); ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1);
        sockets.push_back(fd);
    }
    state.counters["sockets"] = static_cast<double>(sockets.size());
    for (auto _ : state) benchmark::DoNotOptimize(listeningLoopbackPorts(::getpid()));
    for (int fd : sockets) ::close(fd);
}
BENCHMARK(BM_ListeningLoopbackPorts)->Arg(2000)->Unit(benchmark::kMillisecond);

// A stand-in Antigravity app (a copy of sleep named "antigravity") while the value lives.
class StandInApp {
public:
    StandInApp() {
        std::filesystem::copy_file("/bin/sleep", folder / "antigravity");
        child = std::make_unique<testing::ChildProcess>((folder / "antigravity").string(),
                                                        std::vector<std::string>{"antigravity", "600"},
                                                        std::vector<std::string>{});
    }

private:
    testing::TempFolder folder{"agyb"};
    std::unique_ptr<testing::ChildProcess> child;
};

// Whether the app runs, as the source asks on every publish through its default wiring: no app
// (0) and a stand-in app (1).
void BM_AntigravityIsRunning(benchmark::State& state) {
    std::optional<StandInApp> app;
    if (state.range(0)) app.emplace();
    auto options = AntigravitySource::Options::makeDefault();
    if (app && !testing::waitFor([&] { return options.isRunning(); }, 10)) state.SkipWithError("the stand-in app is not seen");
    for (auto _ : state) benchmark::DoNotOptimize(options.isRunning());
}
BENCHMARK(BM_AntigravityIsRunning)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A focus press's lookup of the app's language server (the stand-in has none), with the focus
// environment made afresh for the press (0) or kept between presses (1).
void BM_AntigravityFocusServerLookup(benchmark::State& state) {
    StandInApp app;
    auto kept = AntigravityConversationFocus::Environment::makeDefault();
    for (auto _ : state) {
        if (state.range(0)) {
            benchmark::DoNotOptimize(kept.serverPorts());
        } else {
            auto fresh = AntigravityConversationFocus::Environment::makeDefault();
            benchmark::DoNotOptimize(fresh.serverPorts());
        }
    }
}
BENCHMARK(BM_AntigravityFocusServerLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
