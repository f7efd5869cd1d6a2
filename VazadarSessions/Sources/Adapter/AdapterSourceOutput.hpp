#pragma once
// What the adapter source hands the tracker: its sessions as presented, ordered by the text
// adapter/host/id, and its adapters, registered ones first, each group by id.
#include <vector>

#include "VazadarSessions/Sources/Adapter/ExternalAdapterInfo.hpp"
#include "VazadarSessions/Tracker/ReadyMadeSessions.hpp"

namespace vazadar {

struct AdapterSourceOutput {
    std::vector<AdapterSessionRow> sessions{};
    std::vector<ExternalAdapterInfo> adapters{};

    bool operator==(const AdapterSourceOutput&) const = default;
};

}  // namespace vazadar
