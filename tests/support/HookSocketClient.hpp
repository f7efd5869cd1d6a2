#pragma once
// A raw client for the hook server's TCP port or Unix socket and for newline-delimited
// protocols on Unix sockets, with reads bounded by a time-out, and the HTTP request and
// response texts the tests build and take apart.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar::testing {

class HookSocketClient {
public:
    static HookSocketClient tcp(uint16_t port);
    static HookSocketClient unixSocket(const std::string& path);

    HookSocketClient() = default;
    HookSocketClient(HookSocketClient&& other) noexcept;
    HookSocketClient& operator=(HookSocketClient&& other) noexcept;
    HookSocketClient(const HookSocketClient&) = delete;
    HookSocketClient& operator=(const HookSocketClient&) = delete;
    ~HookSocketClient();

    bool connected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Every byte, never raising SIGPIPE; false when the peer is gone.
    bool write(std::string_view bytes);
    bool writeLine(std::string_view line) { return write(std::string(line) + "\n"); }
    void shutdownWrite();
    void closeNow();

    // Everything until the server closes; nullopt when the time-out passes first.
    std::optional<std::string> readToEnd(double seconds = 20);
    // One response (head and Content-Length body), keeping what follows for the next call.
    std::optional<std::string> readResponse(double seconds = 20);
    // One line without its line feed, keeping what follows; nothing at the end of the stream
    // or on time-out.
    std::optional<std::string> readLine(double seconds = 20);
    // True when the peer closes before any further byte arrives.
    bool closedWithoutMore(double seconds = 20);

private:
    // Reads what is there within the time left; false on end of stream, error or time-out.
    bool readSome(double secondsLeft, bool& ended);

    int fd_ = -1;
    std::string pending_;
};

std::string postRequest(const std::string& path, const std::string& body, const std::string& extraHeaders = "");
std::string getRequest(const std::string& path);
std::string okEmptyResponse(bool close = true);
std::string bodyOf(const std::string& response);
int statusOf(const std::string& response);

}  // namespace vazadar::testing
