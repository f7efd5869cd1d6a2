#pragma once
// What the integration card of an agent's detail page shows: its title and symbol, which
// colours it takes, the install and remove buttons and the written-files heading.
#include <string>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"

namespace vazadar {

struct AgentIntegrationCard {
    std::string title;
    std::string symbol;
    // The symbol in the palette's waiting tag colour (else the thinking one).
    bool symbolWaiting = false;
    std::string installTitle;
    bool installEnabled = false;
    bool removeShown = false;
    bool removeEnabled = false;
    std::string filesHeading;

    static AgentIntegrationCard make(const AgentPaneModel& pane);

    bool operator==(const AgentIntegrationCard&) const = default;
};

// The status pill of a list row: its colour, named by role, and whether it is lit.
struct AgentStatusPill {
    enum class Colour { thinkingTag, waitingTag, oxblood, dim, faint };
    Colour colour = Colour::faint;
    bool lit = false;

    static AgentStatusPill make(const AgentPaneModel& pane);

    bool operator==(const AgentStatusPill&) const = default;
};

}  // namespace vazadar
