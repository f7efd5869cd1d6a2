#pragma once
// Resolves a key press to the session the key showed when it was pressed: for 0.45 s after a
// key changed occupant, a press goes to the previous occupant (or nowhere when it was empty).
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicPlacement.hpp"

namespace vazadar {

struct KeyPressMap {
    static constexpr double handoverWindow = 0.45;

    struct Handover {
        std::optional<SessionSnapshot> previous;  // absent when the slot was empty
        Date at{};
    };

    std::map<int64_t, SessionSnapshot> current;
    std::map<int64_t, Handover> handovers;

    KeyPressMap() = default;

    // Records who occupies every slot now; a placement's slots replace the sessions' own.
    void update(std::span<const SessionSnapshot> sessions, Date at, const std::optional<TopicPlacement>& slots = std::nullopt);
    // The session a press on key of page addresses, from the live list.
    std::optional<SessionSnapshot> session(int64_t key, int64_t page, std::span<const SessionSnapshot> sessions, Date at,
                                           const std::optional<TopicPlacement>& slots = std::nullopt) const;

    // The handover of slot when it still counts at `at`.
    const Handover* liveHandover(int64_t slot, Date at) const;
};

}  // namespace vazadar
