#pragma once
// The one object of a vazadar-mcp process: moves MCP lines between standard input and output
// and the services socket on one thread with blocking I/O and `poll`, connecting on the first
// request that carries an id and answering locally only while the services cannot be reached.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vazadar-mcp/LineReader.hpp"
#include "vazadar-mcp/Module.hpp"
#include "vazadar-mcp/PendingIDLedger.hpp"

namespace vazadar::mcp {

class Facade {
public:
    static constexpr std::size_t requestLineLimit = 131072;
    static constexpr std::size_t wireBudget = 262144;

    struct Settings {
        Module module = Module::crosstalk;
        std::string registration;
        std::string socketPath;
        std::string secretPath;
        std::string productVersion;
        int inputFD = 0;
        int outputFD = 1;
        int errorFD = 2;
        int handshakeWaitMs = 5000;
    };

    explicit Facade(Settings settings);
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;
    ~Facade();

    // Returns when the process should end with status 0: standard input ended, an answer could
    // not be written, or an over-long answer came while not exactly one request was pending.
    void run();

    std::optional<std::string> readRegistrationSecret() const;

private:
    enum class Handshake { accepted, failed, refused };
    struct Rejection {
        std::string category;
        std::string message;
    };

    void handleLine(const LineResult& result);
    void pumpConnected();
    bool forward(const std::string& line);
    void flushOverflow();
    void disconnect();
    std::optional<int> ensureConnected();
    Handshake handshake(int socket, LineReader& reader, const std::string& secret);

    void writeOut(std::string line);
    bool writeAnswer(std::string line);
    void logLine(std::string_view text);

    const Settings settings_;
    LineReader stdinReader_;
    std::optional<int> sock_;
    std::optional<LineReader> socketReader_;
    std::optional<Rejection> rejection_;
    PendingIDLedger pending_;
    std::optional<std::string> overflowID_;
    bool finished_ = false;
};

// Every byte, retrying interrupted writes; a socket is written without raising SIGPIPE.
bool writeAll(int fd, std::string_view bytes, bool socket = false);
// A blocking Unix stream socket connected to `path` (1 to 103 bytes), or none.
std::optional<int> connectServicesSocket(const std::string& path);

}  // namespace vazadar::mcp
