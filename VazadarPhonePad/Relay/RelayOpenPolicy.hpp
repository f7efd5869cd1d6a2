#pragma once
// The receiver's rules for opening a relay message. Without `nowMs` no time is checked.
#include <cstdint>
#include <optional>
#include <string>

#include "VazadarPhonePad/Relay/RelayConstants.hpp"

namespace vazadar {

struct RelayOpenPolicy {
    // The receiver's clock, milliseconds since 1970; absent skips every time check.
    std::optional<int64_t> nowMs;
    // Refused when this deadline lies before nowMs.
    std::optional<int64_t> expectedDeadlineMs;
    // The largest distance allowed between the plaintext's "atMs" and nowMs.
    int64_t maxClockSkewMs;
    // The envelope's ca must equal it.
    std::optional<std::string> expectedCa;
    // The plaintext must be a JSON object with "v" 2 and a "ctr".
    bool requireStructuredPlaintext;
    // Check the plaintext's "render" and "stateHash".
    bool validateRender;
    // Erase the Mac's request ephemeral once an answer opens.
    bool eraseRequestEphemeralOnSuccess;

    // The policy of the application's own opens, which always check times against a clock.
    static RelayOpenPolicy atTime(int64_t nowMs, std::optional<int64_t> expectedDeadlineMs, std::optional<std::string> expectedCa,
                                  bool requireStructuredPlaintext, bool validateRender, bool eraseRequestEphemeralOnSuccess,
                                  int64_t maxClockSkewMs = RelayConstants::maxClockSkewMs) {
        return RelayOpenPolicy{nowMs,
                               expectedDeadlineMs,
                               maxClockSkewMs,
                               std::move(expectedCa),
                               requireStructuredPlaintext,
                               validateRender,
                               eraseRequestEphemeralOnSuccess};
    }
};

}  // namespace vazadar
