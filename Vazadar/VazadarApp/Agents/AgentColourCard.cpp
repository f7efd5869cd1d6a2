#include "Vazadar/VazadarApp/Agents/AgentColourCard.hpp"

#include <cmath>

#include <fmt/format.h>

namespace vazadar {

bool AgentColourCard::hasStateColours(const AgentPaneModel& pane) {
    const auto& states = pane.descriptor.palette.states;
    return states && !states->empty();
}

AgentColourCard AgentColourCard::make(const AgentPaneModel& pane) {
    if (!hasStateColours(pane)) return {false, std::nullopt, "Reset to default", "Error"};
    if (!pane.userHue)
        return {true,
                "This adapter sets its own state colours. Drag the hue ring to use one hue for every state. Error "
                "always stays red.",
                "Use adapter colours", "Error (fixed)"};
    return {false, "Using your hue instead of the adapter's state colours.", "Use adapter colours", "Error (fixed)"};
}

AgentColourCard AgentColourCard::make(const AgentPaneModel& pane, std::optional<double> draftHue) {
    if (!draftHue || !hasStateColours(pane)) return make(pane);
    auto dragged = pane;
    dragged.userHue = draftHue;
    return make(dragged);
}

AdapterPaletteSpec AgentColourCard::effectiveSpec(const AgentPaneModel& pane, std::optional<double> draftHue) {
    auto spec = pane.descriptor.palette;
    if (auto hue = draftHue ? draftHue : pane.userHue) {
        spec.baseHue = *hue;
        spec.states.reset();
    }
    return spec;
}

std::optional<std::string> AgentColourCard::swatchCaption(const AgentPaneModel& pane, SessionActivity activity) {
    if (!hasStateColours(pane)) return std::nullopt;
    const auto spec = effectiveSpec(pane, std::nullopt);
    return spec.stateColour(activity) ? "Set by this adapter" : "From this adapter's base hue";
}

std::optional<std::string> AgentColourCard::extrasNote(const AgentPaneModel& pane) {
    const bool colours = hasStateColours(pane);
    if (pane.hasCustomIcon && colours) return "Includes its own icon and state colours";
    if (pane.hasCustomIcon) return "Includes its own icon";
    if (colours) return "Includes its own state colours";
    return std::nullopt;
}

std::optional<double> AgentColourCard::committedHue(const AgentPaneModel& pane, double hue) {
    if (std::fabs(hue - pane.descriptor.palette.baseHue) < 0.5) return std::nullopt;
    return hue;
}

std::string AgentColourCard::defaultText(const AgentPaneModel& pane, std::optional<double> draftHue) {
    if (!pane.userHue && !draftHue) return "default";
    return fmt::format("default {:.0f}\u00B0", pane.descriptor.palette.resolvedBaseHue());
}

}  // namespace vazadar
