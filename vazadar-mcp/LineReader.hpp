#pragma once
// Newline-delimited lines read from one descriptor, with a longest accepted line: a longer
// line is reported once as over-long and dropped up to and including its line feed.
#include <cstddef>
#include <string>

namespace vazadar::mcp {

struct LineResult {
    enum class Kind { none, line, overLong };
    Kind kind = Kind::none;
    // The line's bytes without the line feed, for `line`.
    std::string bytes;
};

class LineReader {
public:
    static constexpr std::size_t chunkBytes = 16384;

    LineReader(int fd, std::size_t maxBytes) : fd_(fd), maxBytes_(maxBytes) {}

    int fd() const { return fd_; }
    bool discarding() const { return discarding_; }
    // One read of up to a chunk; false at end of file and on a read error.
    bool fill();
    LineResult nextLine();

private:
    void consume(std::size_t count);

    int fd_;
    // Bytes from `start_` on are read and not yet consumed; `scanned_` of them hold no line feed.
    std::string buffer_;
    std::size_t start_ = 0;
    std::size_t scanned_ = 0;
    bool discarding_ = false;
    std::size_t maxBytes_;
};

}  // namespace vazadar::mcp
