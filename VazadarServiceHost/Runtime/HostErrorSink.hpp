#pragma once
// The errors recorded while the core script runs: host failures and script exceptions that
// reach the boundary. The first message since the last check decides a call's error;
// `generation` counts every message ever recorded, so a caller can tell that something
// failed while it waited, even when the script caught it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

class HostErrorSink {
public:
    // "host error: " + message.
    void record(const std::string& message);
    // "javascript exception: " + text.
    void recordException(const std::string& text);
    // The first message, if any; empties the list (generation stays).
    std::optional<std::string> takeFirst();
    uint64_t generation() const { return generation_; }

private:
    std::vector<std::string> messages_;
    uint64_t generation_ = 0;
};

}  // namespace vazadar
