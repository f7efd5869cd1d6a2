#pragma once
// Where the relay client's connection stands.
#include <cstdint>
#include <optional>
#include <string>

namespace vazadar {

class RelayConnectionStatus {
public:
    enum class Case : uint8_t { unavailable, disconnected, connecting, connected, pollingFallback };

    static RelayConnectionStatus unavailable(int64_t consecutiveFailures) {
        RelayConnectionStatus status(Case::unavailable);
        status.consecutiveFailures_ = consecutiveFailures;
        return status;
    }
    static RelayConnectionStatus disconnected() { return RelayConnectionStatus(Case::disconnected); }
    static RelayConnectionStatus connecting() { return RelayConnectionStatus(Case::connecting); }
    static RelayConnectionStatus connected() { return RelayConnectionStatus(Case::connected); }
    static RelayConnectionStatus pollingFallback() { return RelayConnectionStatus(Case::pollingFallback); }

    Case kind() const { return case_; }
    // The count of unavailable; zero otherwise.
    int64_t consecutiveFailures() const { return consecutiveFailures_; }
    // "Away from desk unavailable" for unavailable; nothing otherwise.
    std::optional<std::string> displayText() const;

    bool operator==(const RelayConnectionStatus&) const = default;

private:
    explicit RelayConnectionStatus(Case c) : case_(c) {}

    Case case_;
    int64_t consecutiveFailures_ = 0;
};

}  // namespace vazadar
