#include "VazadarIntegration/Remote/RemoteLineSplitter.hpp"

namespace vazadar {

void RemoteLineSplitter::reset() {
    buffer_.clear();
    discarding_ = false;
}

void RemoteLineSplitter::feed(std::string_view bytes, const std::function<bool(std::string_view)>& onLine,
                              const std::function<void()>& onDropped) {
    while (!bytes.empty()) {
        auto newline = bytes.find('\n');
        if (discarding_) {
            if (newline == std::string_view::npos) return;
            bytes.remove_prefix(newline + 1);
            discarding_ = false;
            continue;
        }
        auto piece = bytes.substr(0, newline);
        if (buffer_.size() + piece.size() > limit_) {
            buffer_.clear();
            if (onDropped) onDropped();
            if (newline == std::string_view::npos) {
                discarding_ = true;
                return;
            }
            bytes.remove_prefix(newline + 1);
            continue;
        }
        if (newline == std::string_view::npos) {
            buffer_.append(piece);
            return;
        }
        bytes.remove_prefix(newline + 1);
        std::string_view line;
        if (buffer_.empty()) {
            line = piece;
        } else {
            buffer_.append(piece);
            line = buffer_;
        }
        if (line.ends_with('\r')) line.remove_suffix(1);
        bool goOn = line.empty() || onLine(line);
        buffer_.clear();
        if (!goOn) return;
    }
}

}  // namespace vazadar
