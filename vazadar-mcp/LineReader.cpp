#include "vazadar-mcp/LineReader.hpp"

#include <cerrno>
#include <unistd.h>

namespace vazadar::mcp {

bool LineReader::fill() {
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    std::size_t old = buffer_.size();
    buffer_.resize(old + chunkBytes);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data() + old, chunkBytes);
    } while (got < 0 && errno == EINTR);
    buffer_.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
    return got > 0;
}

void LineReader::consume(std::size_t count) {
    start_ += count;
    scanned_ = 0;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

LineResult LineReader::nextLine() {
    std::string_view pending(buffer_.data() + start_, buffer_.size() - start_);
    if (discarding_) {
        auto feed = pending.find('\n');
        if (feed == std::string_view::npos) {
            buffer_.clear();
            start_ = scanned_ = 0;
            return {};
        }
        consume(feed + 1);
        discarding_ = false;
        pending = std::string_view(buffer_.data() + start_, buffer_.size() - start_);
    }
    auto feed = pending.find('\n', scanned_);
    if (feed != std::string_view::npos) {
        if (feed > maxBytes_) {
            consume(feed + 1);
            return {LineResult::Kind::overLong, {}};
        }
        // Room for the line feed the line is written with.
        LineResult result{LineResult::Kind::line, {}};
        result.bytes.reserve(feed + 1);
        result.bytes.append(pending.substr(0, feed));
        consume(feed + 1);
        return result;
    }
    scanned_ = pending.size();
    if (pending.size() <= maxBytes_) return {};
    buffer_.clear();
    start_ = scanned_ = 0;
    discarding_ = true;
    return {LineResult::Kind::overLong, {}};
}

}  // namespace vazadar::mcp
