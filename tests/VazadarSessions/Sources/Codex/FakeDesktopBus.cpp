#include "tests/VazadarSessions/Sources/Codex/FakeDesktopBus.hpp"

#include <poll.h>
#include <sys/stat.h>

#include <chrono>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace vazadar::testing {

namespace local = boost::asio::local;

FakeDesktopBus::FakeDesktopBus(const std::filesystem::path& codexHome)
    : socketPath_(codexHome / "ipc" / "ipc.sock"), acceptor_(context_), client_(context_) {
    std::filesystem::create_directories(socketPath_.parent_path());
    ::chmod(socketPath_.parent_path().c_str(), 0700);
    std::filesystem::remove(socketPath_);
    acceptor_.open(local::stream_protocol());
    acceptor_.bind(local::stream_protocol::endpoint(socketPath_.string()));
    acceptor_.listen();
}

FakeDesktopBus::~FakeDesktopBus() {
    boost::system::error_code ignored;
    client_.close(ignored);
    acceptor_.close(ignored);
}

bool FakeDesktopBus::accept(double limit) {
    pollfd waiting{acceptor_.native_handle(), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(limit * 1000)) <= 0) return false;
    closeClient();
    acceptor_.accept(client_);
    buffer_.clear();
    return true;
}

bool FakeDesktopBus::readable(double limit) {
    pollfd waiting{client_.native_handle(), POLLIN, 0};
    return ::poll(&waiting, 1, static_cast<int>(limit * 1000)) > 0;
}

std::optional<JSONValue> FakeDesktopBus::read(double limit) {
    if (!client_.is_open()) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (true) {
        if (buffer_.size() >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data());
            size_t length = size_t(b[0]) | size_t(b[1]) << 8 | size_t(b[2]) << 16 | size_t(b[3]) << 24;
            if (buffer_.size() >= length + 4) {
                std::string payload = buffer_.substr(4, length);
                buffer_.erase(0, length + 4);
                auto decoded = JSONValue::decode(payload);
                if (!decoded) return std::nullopt;
                return *decoded;
            }
        }
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readable(left)) return std::nullopt;
        char chunk[65536];
        boost::system::error_code error;
        size_t count = client_.read_some(boost::asio::buffer(chunk), error);
        if (error || count == 0) return std::nullopt;
        buffer_.append(chunk, count);
    }
}

std::optional<JSONValue> FakeDesktopBus::readUntil(std::string_view name, double limit) {
    while (auto message = read(limit)) {
        auto method = message->member("method") ? message->member("method")->stringValue() : std::nullopt;
        auto type = message->member("type") ? message->member("type")->stringValue() : std::nullopt;
        if (method == name || type == name) return message;
    }
    return std::nullopt;
}

bool FakeDesktopBus::waitClosed(double limit) {
    if (!client_.is_open()) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (true) {
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readable(left)) return false;
        char chunk[65536];
        boost::system::error_code error;
        size_t count = client_.read_some(boost::asio::buffer(chunk), error);
        if (error || count == 0) return true;
    }
}

std::string FakeDesktopBus::frame(std::string_view payload) {
    auto n = static_cast<uint32_t>(payload.size());
    std::string out{char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff)};
    out.append(payload);
    return out;
}

void FakeDesktopBus::send(const JSONValue& message) { writeRaw(frame(*message.sortedJSONData())); }

void FakeDesktopBus::writeRaw(std::string_view bytes) {
    boost::system::error_code error;
    boost::asio::write(client_, boost::asio::buffer(bytes.data(), bytes.size()), error);
}

void FakeDesktopBus::closeClient() {
    boost::system::error_code ignored;
    if (client_.is_open()) client_.close(ignored);
    buffer_.clear();
}

std::optional<JSONValue> FakeDesktopBus::initialize(const std::string& clientID) {
    auto request = readUntil("initialize");
    if (!request) return std::nullopt;
    send(JSONValue::Object{{"type", "response"},
                           {"requestId", *request->member("requestId")},
                           {"method", "initialize"},
                           {"resultType", "success"},
                           {"result", JSONValue::Object{{"clientId", clientID}}}});
    return request;
}

bool FakeDesktopBus::barrier(std::vector<JSONValue>* before) {
    std::string id = "barrier-" + std::to_string(++barriers_);
    send(JSONValue::Object{{"type", "client-discovery-request"}, {"requestId", id}});
    while (auto message = read()) {
        auto type = message->member("type") ? message->member("type")->stringValue() : std::nullopt;
        auto request = message->member("requestId") ? message->member("requestId")->stringValue() : std::nullopt;
        if (type == "client-discovery-response" && request == id) return true;
        if (before) before->push_back(*message);
    }
    return false;
}

JSONValue snapshotMessage(const std::string& thread, const std::string& owner, int64_t revision,
                          JSONValue::Array requests, JSONValue::Object extraState, const std::string& hostID) {
    JSONValue::Object state = std::move(extraState);
    state["requests"] = JSONValue(std::move(requests));
    if (!state.contains("threadRuntimeStatus")) state["threadRuntimeStatus"] = JSONValue(JSONValue::Object{{"type", "idle"}});
    return JSONValue::Object{
        {"type", "broadcast"},
        {"method", "thread-stream-state-changed"},
        {"sourceClientId", owner},
        {"version", 11},
        {"params", JSONValue::Object{{"conversationId", thread},
                                     {"hostId", hostID},
                                     {"change", JSONValue::Object{{"type", "snapshot"},
                                                                  {"revision", revision},
                                                                  {"conversationState", JSONValue(std::move(state))}}}}}};
}

JSONValue patchesMessage(const std::string& thread, const std::string& owner, int64_t revision, JSONValue::Array patches) {
    return JSONValue::Object{
        {"type", "broadcast"},
        {"method", "thread-stream-state-changed"},
        {"sourceClientId", owner},
        {"version", 11},
        {"params", JSONValue::Object{{"conversationId", thread},
                                     {"hostId", "local"},
                                     {"change", JSONValue::Object{{"type", "patches"},
                                                                  {"revision", revision},
                                                                  {"patches", JSONValue(std::move(patches))}}}}}};
}

JSONValue commandApproval(const std::string& thread, JSONValue id, const std::string& command) {
    return JSONValue::Object{
        {"id", std::move(id)},
        {"method", "item/commandExecution/requestApproval"},
        {"params", JSONValue::Object{{"threadId", thread},
                                     {"turnId", "turn-1"},
                                     {"itemId", "item-1"},
                                     {"command", command},
                                     {"cwd", "/work"},
                                     {"availableDecisions", JSONValue::Array{JSONValue("accept"), JSONValue("decline")}}}}};
}

JSONValue userInputRequest(const std::string& thread, JSONValue id) {
    auto option = [](const char* label) { return JSONValue(JSONValue::Object{{"label", label}, {"description", ""}}); };
    return JSONValue::Object{
        {"id", std::move(id)},
        {"method", "item/tool/requestUserInput"},
        {"params",
         JSONValue::Object{{"threadId", thread},
                           {"turnId", "turn-2"},
                           {"itemId", "item-2"},
                           {"isBlocking", true},
                           {"questions", JSONValue::Array{JSONValue(JSONValue::Object{
                                             {"id", "q1"},
                                             {"question", "Which way?"},
                                             {"header", "Route"},
                                             {"options", JSONValue::Array{option("Left"), option("Right")}}})}}}}};
}

}  // namespace vazadar::testing
