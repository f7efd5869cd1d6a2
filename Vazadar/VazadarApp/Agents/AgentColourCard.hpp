#pragma once
// What the colour card of an agent's detail page shows and stores: its model (badge, caption,
// reset and error titles), the palette spec in force, the swatch captions, the note on what
// an outside adapter brings, and the hue a commit stores.
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"

namespace vazadar {

struct AgentColourCard {
    bool showsAdapterBadge = false;
    std::optional<std::string> caption;
    std::string resetTitle;
    std::string errorSwatchTitle;

    static AgentColourCard make(const AgentPaneModel& pane);
    // While a drag runs on an adapter with state colours, the card reads as if the draft were stored.
    static AgentColourCard make(const AgentPaneModel& pane, std::optional<double> draftHue);

    // The descriptor's palette has its own state colours.
    static bool hasStateColours(const AgentPaneModel& pane);
    // The palette spec in force: the draft hue wins over the stored hue; either drops `states`.
    static AdapterPaletteSpec effectiveSpec(const AgentPaneModel& pane, std::optional<double> draftHue);
    // "Set by this adapter" / "From this adapter's base hue"; none without state colours.
    static std::optional<std::string> swatchCaption(const AgentPaneModel& pane, SessionActivity activity);
    // What an adapter brings along, for the access banner; none when nothing.
    static std::optional<std::string> extrasNote(const AgentPaneModel& pane);
    // The hue a commit stores: none (the default) within half a degree of the raw base hue.
    static std::optional<double> committedHue(const AgentPaneModel& pane, double hue);
    // The readout's small text: "default" at the default, else "default <n>°".
    static std::string defaultText(const AgentPaneModel& pane, std::optional<double> draftHue);

    bool operator==(const AgentColourCard&) const = default;
};

}  // namespace vazadar
