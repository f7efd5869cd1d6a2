#pragma once
// The Agents page of the settings window: the list column (agents, outside adapters, the
// connection check and the adapter buttons) beside the access banners and either the adapter
// API page or the selected agent's detail. Rebuilt from a new page model after every change,
// on the next turn of the event loop (a control may be the one that asked).
#include <QWidget>

#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Agents/AgentsTabState.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

class QHBoxLayout;

namespace vazadar {

class OrbStillSource;

class AgentsTab final : public QWidget {
public:
    struct Source {
        // The live page over the application; none for a still picture of `model`.
        std::shared_ptr<AgentsTabState> state;
        std::function<AgentsModel()> model;
        AgentsActions actions;
        // Whether the connection check can run here.
        bool diagnosticsAvailable = false;
    };
    // The page over the application: its tab state with the desktop's opener and clipboard.
    static Source live(std::shared_ptr<AppController> controller);
    // A still page of the built-in agents as they are before anything was read.
    static Source plain();
    struct Options {
        bool still = false;
        std::shared_ptr<SettingsSelection> selection;
        std::shared_ptr<PreferencesStore> defaults;
        std::shared_ptr<OrbStillSource> orbs;
    };

    AgentsTab(Source source, Options options, QWidget* parent = nullptr);
    ~AgentsTab() override;

    // Builds the page again from a new model now.
    void rebuild();
    const AgentsModel& model() const { return model_; }
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRebuild();
    QWidget* listColumn();
    QWidget* rightColumn();
    const AgentKind& selected() const;
    void select(const AgentKind& kind);

    Source source_;
    Options options_;
    AgentsModel model_;
    AgentKind localSelection_ = AgentKind::claudeCode;
    QHBoxLayout* layout_;
    QWidget* content_ = nullptr;
    ObserverID stateObserver_ = 0;
    ObserverID selectionObserver_ = 0;
    bool rebuildPending_ = false;
};

}  // namespace vazadar
