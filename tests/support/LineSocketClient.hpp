#pragma once
// A raw client of a newline-delimited Unix socket protocol: writes exact bytes and reads
// whole lines, every read bounded by a time-out that only keeps a broken test from hanging.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar::testing {

class LineSocketClient {
public:
    explicit LineSocketClient(const std::string& path);
    LineSocketClient(LineSocketClient&& other) noexcept;
    LineSocketClient& operator=(LineSocketClient&& other) noexcept;
    LineSocketClient(const LineSocketClient&) = delete;
    LineSocketClient& operator=(const LineSocketClient&) = delete;
    ~LineSocketClient();

    bool connected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Writes every byte (never raising SIGPIPE); false when the peer is gone.
    bool write(std::string_view bytes);
    bool writeLine(std::string_view line) { return write(std::string(line) + "\n"); }
    // The next line without its line feed; nothing at the end of the stream or on time-out.
    std::optional<std::string> readLine(double seconds = 20);
    // True when the peer closes before any further byte arrives.
    bool closedWithoutMore(double seconds = 20);
    // Everything until the peer closes (unfinished lines included); nothing on time-out.
    std::optional<std::string> readToEnd(double seconds = 20);
    void close();

private:
    // Reads what is there within the time left; false at the end of the stream, on error or
    // on time-out (`ended` tells the end apart).
    bool readSome(double secondsLeft, bool& ended);

    int fd_ = -1;
    std::string pending_;
};

}  // namespace vazadar::testing
