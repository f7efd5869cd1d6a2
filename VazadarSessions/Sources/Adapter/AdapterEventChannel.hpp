#pragma once
// An adapter's queue of events, its owning token and the request ids it has admitted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "VazadarSessions/Sources/Adapter/AdapterEvent.hpp"
#include "VazadarSessions/Sources/Adapter/TokenBucket.hpp"

namespace vazadar {

struct AdapterEventChannel {
    static constexpr size_t maxEvents = 128;
    static constexpr size_t maxRequestIDs = 4096;

    std::string token;
    std::vector<AdapterEvent> events{};
    int64_t sequence = 0;
    int64_t delivered = 0;
    int64_t acknowledged = 0;
    std::unordered_set<std::string> usedRequestIDs{};
    TokenBucket taps{10, 20};

    // A fresh channel whose token is made of 32 secure random bytes; nothing when the
    // generator fails (there is no weaker stand-in).
    static std::optional<AdapterEventChannel> make();
    // 32 bytes as base64 with "+" -> "-", "/" -> "_" and no padding (43 characters).
    static std::string tokenText(const std::string& bytes);

    bool operator==(const AdapterEventChannel&) const = default;
};

}  // namespace vazadar
