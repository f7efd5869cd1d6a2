#pragma once
// What the settings window reads of the application: the policy flags that list and allow
// pages, whether the account service is offered here, and a change notice. Main thread.
#include <functional>

#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    virtual bool remoteHostsAllowed() const = 0;
    virtual bool ownerDeveloperMode() const = 0;
    virtual bool demoAllowed() const = 0;
    virtual bool accountAvailable() const = 0;
    // Called after any of the values above may have changed.
    virtual ObserverID addChangeObserver(std::function<void()> observer) = 0;
    virtual void removeChangeObserver(ObserverID id) = 0;
};

}  // namespace vazadar
