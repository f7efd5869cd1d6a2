#pragma once
// The Remote Hosts settings page's view of the application controller.
#include <memory>

#include "Vazadar/VazadarApp/Settings/RemotePageHost.hpp"

namespace vazadar {

class AppController;

class ControllerRemotePageHost final : public RemotePageHost {
public:
    explicit ControllerRemotePageHost(std::shared_ptr<AppController> controller) : controller_(std::move(controller)) {}

    std::vector<std::string> hosts() const override;
    std::optional<RemoteStreamState> state(const std::string& alias) const override;
    std::optional<std::string> message(const std::string& alias) const override;
    bool busy(const std::string& alias) const override;
    const std::vector<SessionSnapshot>& sessions() const override;
    std::optional<std::string> add(const std::string& text) override;
    void run(Action action, const std::string& alias) override;
    ObserverID addChangeObserver(std::function<void()> observer) override;
    void removeChangeObserver(ObserverID id) override;

private:
    std::shared_ptr<AppController> controller_;
};

}  // namespace vazadar
