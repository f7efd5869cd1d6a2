#pragma once
// Ties the application controller to vazadar-services: at each synchronisation makes sure
// the helper runs (through the launcher, when the application runs from its install) and
// hands it the facts with "service.configure" when they changed. The facts box keeps what
// was handed over, for every services client's next connection.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Services/Client/ServicesHelperLauncher.hpp"
#include "VazadarContracts/Services/ServicesCoordinating.hpp"

namespace vazadar {

class MainQueue;
class ServicesClient;
class ServicesFactsBox;

class ServicesCoordinator final : public ServicesCoordinating {
public:
    struct Dependencies {
        std::shared_ptr<MainQueue> main;
        std::filesystem::path installPrefix;                    // the install the application runs from
        std::optional<std::filesystem::path> servicesDirectory;  // none: no home, nothing to start
        std::function<void(const std::string&)> log;            // gets "services: " + the launcher's message
        ServicesHelperLauncher::Timing timing;
    };

    explicit ServicesCoordinator(Dependencies dependencies);
    ~ServicesCoordinator() override;

    void synchronise(const ServicesFacts& facts, bool started, bool fromInstall) override;

    // Created on first use (main thread).
    ServicesHelperLauncher* launcher();
    std::shared_ptr<ServicesClient> control();
    // What every services client reads when it connects.
    std::shared_ptr<ServicesFactsBox> facts() const { return facts_; }

    // Sends one "service.configure" with the facts' payload; failures are dropped.
    static void configure(const std::shared_ptr<ServicesClient>& client, const ServicesFacts& facts,
                          std::function<void()> done = {});

private:
    void ensureRunning();

    Dependencies deps_;
    std::shared_ptr<ServicesFactsBox> facts_;
    std::unique_ptr<ServicesHelperLauncher> launcher_;
    std::shared_ptr<ServicesClient> control_;
};

}  // namespace vazadar
