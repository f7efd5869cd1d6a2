#pragma once
// Lines read from a descriptor the test does not own, each read bounded by the wait's limit.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

class TimedLineReader {
public:
    explicit TimedLineReader(int fd = -1) : fd_(fd) {}

    // One line without its line feed; none at the end of the stream or when the limit passes.
    std::optional<std::string> readLine(double seconds = defaultWaitLimit) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (auto feed = pending_.find('\n'); feed != std::string::npos) {
                std::string line = pending_.substr(0, feed);
                pending_.erase(0, feed + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            pending_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // What was read and not yet handed out, then everything until the stream ends.
    std::string readRest() {
        std::string rest = std::move(pending_);
        pending_.clear();
        char chunk[65536];
        ssize_t got;
        while ((got = ::read(fd_, chunk, sizeof chunk)) > 0) rest.append(chunk, static_cast<std::size_t>(got));
        return rest;
    }

private:
    int fd_;
    std::string pending_;
};

}  // namespace vazadar::testing
