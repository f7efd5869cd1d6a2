#pragma once
// The settings window's root: joins the shared selection to the application's policy flags,
// keeps the selection consistent when they change and tells the window when to redraw.
// Reactions follow changes made after it was made, never the first values. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsPage.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"

namespace vazadar {

class SettingsRootState {
public:
    struct Flags {
        bool remoteHostsAllowed = true;
        bool developerMode = false;
        bool demoAllowed = false;
        bool operator==(const Flags&) const = default;
    };

    SettingsRootState(std::shared_ptr<SettingsSelection> selection, std::shared_ptr<SettingsHost> host);
    ~SettingsRootState();
    SettingsRootState(const SettingsRootState&) = delete;
    SettingsRootState& operator=(const SettingsRootState&) = delete;

    const Flags& flags() const { return flags_; }
    SettingsSelection& selection() { return *selection_; }
    const SettingsSelection& selection() const { return *selection_; }
    std::vector<SettingsTab> sidebarTabs() const;
    SettingsPage page() const;

    // After the selection or the flags changed (the reactions already applied).
    ObserverID addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverID id) { observers_.remove(id); }

private:
    Flags readFlags() const;
    void hostChanged();
    void selectionChanged(SettingsSelection::Field field);

    std::shared_ptr<SettingsSelection> selection_;
    std::shared_ptr<SettingsHost> host_;
    Flags flags_;
    SettingsTab lastTab_;
    ObserverID selectionObserver_ = 0;
    ObserverID hostObserver_ = 0;
    ObserverList<> observers_;
};

}  // namespace vazadar
