#pragma once
// A settings host whose flags are set by hand: windows built without an application
// controller (window pictures, tests) and the application before its controller exists.
#include "Vazadar/VazadarApp/Settings/SettingsHost.hpp"

namespace vazadar {

struct FixedSettingsHostFlags {
    bool remoteHostsAllowed = true;
    bool ownerDeveloperMode = false;
    bool demoAllowed = false;
    bool accountAvailable = false;
};

class FixedSettingsHost final : public SettingsHost {
public:
    using Flags = FixedSettingsHostFlags;

    explicit FixedSettingsHost(Flags flags = {}) : flags_(flags) {}

    bool remoteHostsAllowed() const override { return flags_.remoteHostsAllowed; }
    bool ownerDeveloperMode() const override { return flags_.ownerDeveloperMode; }
    bool demoAllowed() const override { return flags_.demoAllowed; }
    bool accountAvailable() const override { return flags_.accountAvailable; }
    ObserverID addChangeObserver(std::function<void()> observer) override { return observers_.add(std::move(observer)); }
    void removeChangeObserver(ObserverID id) override { observers_.remove(id); }

    // Replaces the flags and tells the observers.
    void set(Flags flags) {
        flags_ = flags;
        observers_.notify();
    }

private:
    Flags flags_;
    ObserverList<> observers_;
};

}  // namespace vazadar
