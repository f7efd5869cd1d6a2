#pragma once
// The right-hand column of the Agents page for one agent: header, colour card with the hue
// ring, key style, integration card, agent notes, Codex's engine address, sources,
// registration notes, notices and the privacy sentence. Its own state is the draft hue of a
// drag; everything else comes from the pane and goes out through the page's actions.
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/Agents/AgentsActions.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

class QVBoxLayout;

namespace vazadar {

class HueRing;
class KitText;
class OrbStillSource;
struct Theme;

class AgentDetail : public QWidget {
public:
    struct Context {
        AgentsActions actions;
        std::shared_ptr<PreferencesStore> defaults;  // for the Codex engine address; may be none
        std::shared_ptr<OrbStillSource> orbs;
        bool still = false;
        const Theme* theme = nullptr;  // the page's theme; none: the widget's own
    };
    AgentDetail(AgentPaneModel agent, const AgentsModel& model, Context context, QWidget* parent = nullptr);

    const AgentPaneModel& agent() const { return agent_; }
    std::optional<double> draftHue() const { return draftHue_; }
    HueRing* hueRing() const { return ring_; }

private:
    void build();
    QWidget* header();
    QWidget* colourCard();
    QWidget* integrationCard();
    void addNotices(QVBoxLayout* column);
    void drag(double hue);
    Theme theme() const;
    void commit(double hue);

    AgentPaneModel agent_;
    AgentsModel model_;
    Context context_;
    std::optional<double> draftHue_;
    HueRing* ring_ = nullptr;
    KitText* readout_ = nullptr;
    KitText* readoutDefault_ = nullptr;
    // What follows a drag besides the ring.
    class Section_* colourSection_ = nullptr;
    KitText* caption_ = nullptr;
    std::vector<std::pair<class AgentOrbMark*, SessionActivity>> headerOrbs_;
    struct Swatch {
        SessionActivity activity;
        class TintedPanel* chip;
        KitText* hex;
    };
    std::vector<Swatch> swatches_;
};

}  // namespace vazadar
