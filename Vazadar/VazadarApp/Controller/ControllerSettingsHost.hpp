#pragma once
// The settings window's view of the application controller.
#include <memory>

#include "Vazadar/VazadarApp/Settings/SettingsHost.hpp"

namespace vazadar {

class AppController;

class ControllerSettingsHost final : public SettingsHost {
public:
    explicit ControllerSettingsHost(std::shared_ptr<AppController> controller) : controller_(std::move(controller)) {}

    bool remoteHostsAllowed() const override;
    bool ownerDeveloperMode() const override;
    bool demoAllowed() const override;
    bool accountAvailable() const override;
    ObserverID addChangeObserver(std::function<void()> observer) override;
    void removeChangeObserver(ObserverID id) override;

private:
    std::shared_ptr<AppController> controller_;
};

}  // namespace vazadar
