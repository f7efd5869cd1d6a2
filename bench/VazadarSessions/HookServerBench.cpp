// Hook server figures: parser throughput, hook POST to onHook latency over TCP and over the
// Unix socket, bursts of concurrent hook clients on both, held decision to reply latency,
// and a minimal blocking HTTP server on the same machine as a baseline.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;

namespace {

const std::string kToken(64, 'a');

std::string hookBody() {
    std::string body = R"({"session_id":"0b6c1f0e-5d3a-4c47-9a2b-6f7d8e9a0b1c","hook_event_name":"PreToolUse","cwd":"/home/dev/project",)"
                       R"("tool_name":"Bash","tool_input":{"command":"git status --short","description":"Show the working tree"},)"
                       R"("transcript_path":"/home/dev/.claude/projects/p/0b6c1f0e.jsonl","padding":")";
    body += std::string(1200, 'p');
    body += "\"}";
    return body;
}

std::string hookRequest(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n"
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void BM_ParseWholeBuffer(benchmark::State& state) {
    const std::string request = hookRequest("/h/" + kToken + "/PreToolUse", hookBody());
    for (auto _ : state) {
        HTTPParseProgress progress;
        auto result = HTTPRequestParser::parse(request, progress);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ParseWholeBuffer);

void BM_ParseByteByByte(benchmark::State& state) {
    const std::string request = hookRequest("/h/" + kToken + "/PreToolUse", hookBody());
    std::string buffer;
    buffer.reserve(request.size());
    for (auto _ : state) {
        HTTPParseProgress progress;
        buffer.clear();
        HTTPParseResult result;
        for (char c : request) {
            buffer.push_back(c);
            result = HTTPRequestParser::parse(buffer, progress);
            if (!result.isNeedMore()) break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ParseByteByByte);

void BM_ParseChunked(benchmark::State& state) {
    std::string request = "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 256; ++i) request += "400\r\n" + std::string(1024, 'c') + "\r\n";
    request += "0\r\n\r\n";
    for (auto _ : state) {
        HTTPParseProgress progress;
        auto result = HTTPRequestParser::parse(request, progress);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ParseChunked);

// ---- live servers ------------------------------------------------------------------------

int connectTCP(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectUnix(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = unixSocketAddress(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Reads one response whose body is `bodySize` bytes, or until the peer closes.
size_t readResponse(int fd, std::string& scratch) {
    scratch.clear();
    char buffer[8192];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return scratch.size();
        scratch.append(buffer, static_cast<size_t>(n));
        size_t head = scratch.find("\r\n\r\n");
        if (head != std::string::npos) {
            size_t at = scratch.find("Content-Length: ");
            size_t length = at != std::string::npos ? std::stoul(scratch.substr(at + 16)) : 0;
            if (scratch.size() >= head + 4 + length) return scratch.size();
        }
    }
}

struct HookCounter {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t hooks = 0;
    std::atomic<int> held{0};
    std::string lastHeldID;

    void waitFor(uint64_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return hooks >= count; });
    }
    // False when the count is not reached within `seconds`.
    bool waitFor(uint64_t count, double seconds) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return hooks >= count; });
    }
    uint64_t count() {
        std::lock_guard lock(mutex);
        return hooks;
    }
};

std::shared_ptr<HookServer> makeServer(HookCounter& counter) {
    HookServer::Options options;
    options.labelPrefix = "bench.vazadar";
    options.token = kToken;
    options.onHook = [&counter](const AgentKind&, const std::string&, const ParsedHookBody&, Date) {
        std::lock_guard lock(counter.mutex);
        ++counter.hooks;
        counter.changed.notify_all();
    };
    options.approvalPolicy = [](const AgentKind&) { return true; };
    options.onApproval = [&counter](const ApprovalServerEvent& event) {
        if (event.kind != ApprovalServerEvent::Case::held) return;
        std::lock_guard lock(counter.mutex);
        counter.lastHeldID = event.approval.requestID;
        counter.held.fetch_add(1);
        counter.changed.notify_all();
    };
    return HookServer::create(options);
}

// One hook POST per iteration on a new connection (as the hook scripts do), timed until the
// tracker's onHook has the event and the client has the response.
void BM_HookPostTCP(benchmark::State& state) {
    HookCounter counter;
    auto server = makeServer(counter);
    uint16_t port = *server->listen(0);
    const std::string request = hookRequest("/h/" + kToken + "/PreToolUse", hookBody());
    std::string scratch;
    uint64_t expected = 0;
    for (auto _ : state) {
        int fd = connectTCP(port);
        writeAll(fd, request);
        readResponse(fd, scratch);
        counter.waitFor(++expected);
        ::close(fd);
    }
    server->stop();
}
BENCHMARK(BM_HookPostTCP)->UseRealTime();

// A server on a Unix socket at `path`; null (the benchmark skipped) when it cannot listen.
std::shared_ptr<HookServer> listenUnix(benchmark::State& state, HookCounter& counter, const std::string& path) {
    auto server = makeServer(counter);
    if (server->listen(path)) return server;
    state.SkipWithError("listen failed");
    return nullptr;
}

void BM_HookPostUnix(benchmark::State& state) {
    testing::TempFolder dir("vzb");
    const std::string path = dir.string() + "/hooks.sock";
    HookCounter counter;
    auto server = listenUnix(state, counter, path);
    if (!server) return;
    const std::string request = hookRequest("/h/" + kToken + "/PreToolUse", hookBody());
    std::string scratch;
    uint64_t expected = 0;
    for (auto _ : state) {
        int fd = connectUnix(path);
        writeAll(fd, request);
        readResponse(fd, scratch);
        counter.waitFor(++expected);
        ::close(fd);
    }
    server->stop();
}
BENCHMARK(BM_HookPostUnix)->UseRealTime();

// Hook clients that all connect at once, each posting one hook on its own connection, as
// a burst of hook scripts does. The threads live across iterations; each round starts them
// together and ends when every one has its answer (or lost it).
class BurstClients {
public:
    static constexpr int clientCount = 64;

    BurstClients(std::function<int()> connect, std::string request)
        : connect_(std::move(connect)), request_(std::move(request)), start_(clientCount + 1), done_(clientCount + 1) {
        for (int i = 0; i < clientCount; ++i) threads_.emplace_back([this] { run(); });
    }
    ~BurstClients() {
        stopping_ = true;
        start_.arrive_and_wait();
        for (auto& thread : threads_) thread.join();
    }
    // One burst; returns how many clients got a 200 "{}".
    int round() {
        answered_ = 0;
        start_.arrive_and_wait();
        done_.arrive_and_wait();
        return answered_.load();
    }

private:
    void run() {
        std::string scratch;
        while (true) {
            start_.arrive_and_wait();
            if (stopping_) return;
            int fd = connect_();
            if (fd >= 0) {
                writeAll(fd, request_);
                readResponse(fd, scratch);
                ::close(fd);
                if (scratch.starts_with("HTTP/1.1 200") && scratch.ends_with("\r\n\r\n{}")) answered_.fetch_add(1);
            }
            done_.arrive_and_wait();
        }
    }

    std::function<int()> connect_;
    std::string request_;
    std::barrier<> start_;
    std::barrier<> done_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answered_{0};
    std::vector<std::thread> threads_;
};

void runBurst(benchmark::State& state, HookCounter& counter, std::function<int()> connect) {
    BurstClients clients(std::move(connect), hookRequest("/h/" + kToken + "/PreToolUse", hookBody()));
    uint64_t expected = 0;
    int64_t lost = 0;
    for (auto _ : state) {
        int answered = clients.round();
        expected += BurstClients::clientCount;
        // An answered hook reaches onHook in the same server turn; unanswered ones never do.
        uint64_t undelivered = 0;
        if (!counter.waitFor(expected, answered == BurstClients::clientCount ? 5.0 : 0.2)) {
            undelivered = expected - counter.count();
            expected = counter.count();
        }
        lost += std::max<int64_t>(BurstClients::clientCount - answered, static_cast<int64_t>(undelivered));
        if (lost > 0) break;
    }
    state.counters["hooks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * BurstClients::clientCount), benchmark::Counter::kIsRate);
    if (lost > 0) state.SkipWithError(("lost " + std::to_string(lost) + " hooks of a burst of 64").c_str());
}

void BM_HookBurstTCP(benchmark::State& state) {
    HookCounter counter;
    auto server = makeServer(counter);
    uint16_t port = *server->listen(0);
    runBurst(state, counter, [port] { return connectTCP(port); });
    server->stop();
}
BENCHMARK(BM_HookBurstTCP)->UseRealTime();

void BM_HookBurstUnix(benchmark::State& state) {
    testing::TempFolder dir("vzb");
    const std::string path = dir.string() + "/hooks.sock";
    HookCounter counter;
    auto server = listenUnix(state, counter, path);
    if (!server) return;
    runBurst(state, counter, [path] { return connectUnix(path); });
    server->stop();
}
BENCHMARK(BM_HookBurstUnix)->UseRealTime();

// From the keypad's decision to the waiting hook script holding its reply.
void BM_HeldDecisionToReply(benchmark::State& state) {
    HookCounter counter;
    auto server = makeServer(counter);
    uint16_t port = *server->listen(0);
    std::string scratch;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = R"({"session_id":"s)" + std::to_string(round++) +
                           R"(","tool_name":"Bash","tool_input":{"command":"rm -rf build"}})";
        int fd = connectTCP(port);
        int before = counter.held.load();
        writeAll(fd, hookRequest("/h/" + kToken + "/PermissionRequest?wait=1", body));
        std::string id;
        {
            std::unique_lock lock(counter.mutex);
            counter.changed.wait(lock, [&] { return counter.held.load() > before; });
            id = counter.lastHeldID;
        }
        state.ResumeTiming();
        server->decideApproval(id, true);
        readResponse(fd, scratch);
        state.PauseTiming();
        ::close(fd);
        state.ResumeTiming();
    }
    server->stop();
}
BENCHMARK(BM_HeldDecisionToReply)->UseRealTime();

// ---- baseline: a minimal blocking HTTP server --------------------------------------------

class MinimalServer {
public:
    explicit MinimalServer(bool keepAlive) : keepAlive_(keepAlive) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 64);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~MinimalServer() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    void run() {
        while (!stopping_) {
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            serve(client);
            ::close(client);
        }
    }
    void serve(int client) {
        std::string buffer;
        char chunk[65536];
        while (true) {
            size_t head;
            while ((head = buffer.find("\r\n\r\n")) == std::string::npos) {
                ssize_t n = ::read(client, chunk, sizeof chunk);
                if (n <= 0) return;
                buffer.append(chunk, static_cast<size_t>(n));
            }
            size_t at = buffer.find("Content-Length: ");
            size_t length = at != std::string::npos && at < head ? std::stoul(buffer.substr(at + 16)) : 0;
            while (buffer.size() < head + 4 + length) {
                ssize_t n = ::read(client, chunk, sizeof chunk);
                if (n <= 0) return;
                buffer.append(chunk, static_cast<size_t>(n));
            }
            buffer.erase(0, head + 4 + length);
            static const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
            writeAll(client, ok);
            if (!keepAlive_) return;
        }
    }

    bool keepAlive_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

void BM_BaselinePostNewConnection(benchmark::State& state) {
    MinimalServer server(false);
    const std::string request = hookRequest("/h/" + kToken + "/PreToolUse", hookBody());
    std::string scratch;
    for (auto _ : state) {
        int fd = connectTCP(server.port());
        writeAll(fd, request);
        readResponse(fd, scratch);
        ::close(fd);
    }
}
BENCHMARK(BM_BaselinePostNewConnection)->UseRealTime();

void BM_BaselinePostKeepAlive(benchmark::State& state) {
    MinimalServer server(true);
    const std::string request = hookRequest("/h/" + kToken + "/PreToolUse", hookBody());
    std::string scratch;
    int fd = connectTCP(server.port());
    for (auto _ : state) {
        writeAll(fd, request);
        readResponse(fd, scratch);
    }
    ::close(fd);
}
BENCHMARK(BM_BaselinePostKeepAlive)->UseRealTime();

}  // namespace
