#pragma once
// The Agents page's own state: its revision, the tools, versions and live facts its refresher
// gathers, and the connection check's flag and report. Builds the page model and the actions;
// observers hear of every change that should redraw the page. Main thread.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Agents/AgentsActions.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsModel.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsRefresher.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class AgentsTabState : public std::enable_shared_from_this<AgentsTabState> {
public:
    struct Options {
        AgentsDesktop desktop;
        std::shared_ptr<const AgentAppLocator> locator = std::make_shared<AgentAppLocator>();
        double factsInterval = 2;
        std::function<Date()> now = Date::now;
    };

    static std::shared_ptr<AgentsTabState> create(std::shared_ptr<AppController> controller, Options options);
    ~AgentsTabState();

    int64_t revision() const { return revision_; }
    void bumpRevision();
    const AgentsPageFacts& facts() const { return facts_; }

    // The page model as of now.
    AgentsModel model() const;
    const AgentsActions& actions() const { return actions_; }

    // Each time the page appears: locates the tools and apps, then refreshes Claude Code's
    // status and every integration's. `done` (optional) runs on the main queue at the end.
    void refreshTools(std::function<void()> done = {});
    // Asks for fresh live facts (at most once per interval).
    void refreshFacts();
    // The connection check published a report (the diagnostics seam calls this).
    void setDiagnosticsReport(std::optional<HookDiagnosticsReport> report);

    ObserverID addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverID id) { observers_.remove(id); }

private:
    AgentsTabState(std::shared_ptr<AppController> controller, Options options);
    void install();
    void changed();

    std::shared_ptr<AppController> controller_;
    Options options_;
    std::shared_ptr<AgentsRefresher> refresher_;
    AgentsActions actions_;
    AgentsPageFacts facts_;
    int64_t revision_ = 0;
    ObserverID controllerObserver_ = 0;
    ObserverList<> observers_;
};

}  // namespace vazadar
