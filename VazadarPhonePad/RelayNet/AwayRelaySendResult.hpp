#pragma once
// The outcome of posting one envelope to the relay. Posting never fails as an operation:
// every problem is one of these cases.
#include <cstdint>
#include <optional>
#include <string>

namespace vazadar {

class AwayRelaySendResult {
public:
    enum class Case : uint8_t { accepted, unauthorized, rateLimited, unreachable, routeRevoked };

    // The relay took the envelope `eid` (16 bytes); `seq` when the reply named one.
    static AwayRelaySendResult accepted(std::string eid, std::optional<int64_t> seq) {
        AwayRelaySendResult r(Case::accepted);
        r.text_ = std::move(eid);
        r.seq_ = seq;
        return r;
    }
    // The reply's error code.
    static AwayRelaySendResult unauthorized(std::string code) { return withText(Case::unauthorized, std::move(code)); }
    static AwayRelaySendResult rateLimited(int64_t retryAfterSeconds) {
        AwayRelaySendResult r(Case::rateLimited);
        r.seq_ = retryAfterSeconds;
        return r;
    }
    // "network_error", "http_<status>" or "seal_header_error".
    static AwayRelaySendResult unreachable(std::string reason) { return withText(Case::unreachable, std::move(reason)); }
    static AwayRelaySendResult routeRevoked() { return AwayRelaySendResult(Case::routeRevoked); }

    Case kind() const { return case_; }
    // The eid of accepted, the code of unauthorized, the reason of unreachable.
    const std::string& text() const { return text_; }
    // The relay's sequence number of accepted.
    std::optional<int64_t> seq() const { return case_ == Case::accepted ? seq_ : std::nullopt; }
    int64_t retryAfterSeconds() const { return case_ == Case::rateLimited ? *seq_ : 0; }

    bool operator==(const AwayRelaySendResult&) const = default;

private:
    explicit AwayRelaySendResult(Case c) : case_(c) {}
    static AwayRelaySendResult withText(Case c, std::string text) {
        AwayRelaySendResult r(c);
        r.text_ = std::move(text);
        return r;
    }

    Case case_;
    std::string text_;
    std::optional<int64_t> seq_;
};

}  // namespace vazadar
