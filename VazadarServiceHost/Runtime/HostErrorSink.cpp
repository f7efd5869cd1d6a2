#include "VazadarServiceHost/Runtime/HostErrorSink.hpp"

namespace vazadar {

void HostErrorSink::record(const std::string& message) {
    ++generation_;
    messages_.push_back("host error: " + message);
}

void HostErrorSink::recordException(const std::string& text) {
    ++generation_;
    messages_.push_back("javascript exception: " + text);
}

std::optional<std::string> HostErrorSink::takeFirst() {
    if (messages_.empty()) return std::nullopt;
    std::string first = std::move(messages_.front());
    messages_.clear();
    return first;
}

}  // namespace vazadar
