#pragma once
// What the tracker knows of an agent's source without running it: how the keypad's requests
// reach the agent and which of its hook events make records. Agents without an entry take the
// defaults.

namespace vazadar {

struct TrackerSourceTraits {
    // The agent's requests are answered through its own channel: the hook server never holds
    // them for the keypad or the phone, and leaving the keypad's agents releases none of them.
    bool answersThroughOwnChannel = false;
    // Hook events from other hosts are dropped; the source replays remote sessions itself.
    bool takesLocalHooksOnly = false;
    // Hook events only feed the hook server's held requests; the source's own reads make the
    // agent's sessions.
    bool hooksOnlyFeedHeldRequests = false;

    bool operator==(const TrackerSourceTraits&) const = default;
};

}  // namespace vazadar
