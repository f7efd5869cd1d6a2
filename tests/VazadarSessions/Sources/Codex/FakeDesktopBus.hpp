#pragma once
// A fake Codex desktop bus: an Asio acceptor on <home>/ipc/ipc.sock (folder 0700) that speaks
// length-prefixed JSON with the source under test, driven from the test thread. Raw writes let a
// test split length prefixes, send oversized frames or several frames at once.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

class FakeDesktopBus {
public:
    explicit FakeDesktopBus(const std::filesystem::path& codexHome);
    ~FakeDesktopBus();

    std::filesystem::path socketPath() const { return socketPath_; }

    // Accepts the next connection (dropping the current one); false when none came in time.
    bool accept(double limit = defaultWaitLimit);
    bool connected() const { return client_.is_open(); }
    // The next frame from the source, parsed; nothing on a time-out or when the source closed.
    std::optional<JSONValue> read(double limit = defaultWaitLimit);
    // Frames until one whose "method" (or "type" for responses) is `name`; earlier ones are skipped.
    std::optional<JSONValue> readUntil(std::string_view name, double limit = defaultWaitLimit);
    // True once the source closed the connection (frames still on the way are skipped).
    bool waitClosed(double limit = defaultWaitLimit);

    void send(const JSONValue& message);
    void writeRaw(std::string_view bytes);
    void closeClient();
    static std::string frame(std::string_view payload);

    // Reads the initialize request and answers it with `clientID`; the request is returned.
    std::optional<JSONValue> initialize(const std::string& clientID = "vazadar-client");

    // Sends a discovery request and reads until its response: every frame the source sent
    // before it is returned through `before` (a barrier for "nothing else was sent").
    bool barrier(std::vector<JSONValue>* before = nullptr);

private:
    bool readable(double limit);

    std::filesystem::path socketPath_;
    boost::asio::io_context context_;
    boost::asio::local::stream_protocol::acceptor acceptor_;
    boost::asio::local::stream_protocol::socket client_;
    std::string buffer_;
    int barriers_ = 0;
};

// {"type":"broadcast","method":"thread-stream-state-changed","version":11,...} with a snapshot.
JSONValue snapshotMessage(const std::string& thread, const std::string& owner, int64_t revision,
                          JSONValue::Array requests, JSONValue::Object extraState = {},
                          const std::string& hostID = "local");
JSONValue patchesMessage(const std::string& thread, const std::string& owner, int64_t revision, JSONValue::Array patches);
// A command approval request record of a local thread.
JSONValue commandApproval(const std::string& thread, JSONValue id, const std::string& command = "make test");
// A user-input request record with two questions' worth of options.
JSONValue userInputRequest(const std::string& thread, JSONValue id);

}  // namespace vazadar::testing
