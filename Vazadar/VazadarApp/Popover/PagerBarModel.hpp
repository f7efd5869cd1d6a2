#pragma once
// The pager bar's pages: which exist, which is current, what each of the eight session keys
// of every page holds, and which navigation affordances are live.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"

namespace vazadar {

struct PagerBarModel {
    struct Cell {
        SessionActivity activity = SessionActivity::empty;
        AgentKind agent;
        bool operator==(const Cell&) const = default;
    };
    struct Page {
        std::array<std::optional<Cell>, 8> cells;  // slots 0 to 7; absent is an empty key
        bool operator==(const Page&) const = default;
    };

    std::vector<Page> pages;  // never empty once built
    int64_t current = 0;
    bool showsPrevious = false;
    bool showsNext = false;
    bool mapInteractive = false;

    static PagerBarModel make(const PadPlan& plan, std::span<const SessionSnapshot> sessions);

    bool operator==(const PagerBarModel&) const = default;
};

}  // namespace vazadar
