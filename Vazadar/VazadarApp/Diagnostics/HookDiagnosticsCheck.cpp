#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsCheck.hpp"

#include <thread>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

HookDiagnostics::Sources HookDiagnosticsCheck::gather(const AppController& controller) {
    HookDiagnostics::Sources sources;
    sources.hookState = controller.hookState();
    sources.endpoint = controller.hookEndpoint();
    sources.token = controller.prefs().defaults->string(VazadarSettingsKey::hookToken).value_or("");
    sources.ping = HookDiagnosticsPing::Result::unreachable();
    for (const auto& [kind, status] : controller.adapterRegistry()->status()) sources.integrations.emplace(kind.rawValue, status);
    if (const auto& tracker = controller.tracker()) {
        for (const auto& kind : AgentKind::builtIns()) {
            if (const auto at = tracker->hookHealth(kind).lastHookAt) sources.lastHookAt.emplace(kind.rawValue, *at);
        }
    }
    sources.lastDeliveryError = HookDeliveryLog::lastEntry(HookDeliveryLog::fileURL(AppPaths::applicationSupport()));
    return sources;
}

void HookDiagnosticsCheck::run(const AppController& controller, std::shared_ptr<MainQueue> main,
                               std::function<void(HookDiagnosticsReport)> done) {
    auto sources = gather(controller);
    // curl gives up after 2 seconds, so the thread ends soon whatever the server does.
    std::thread([sources = std::move(sources), main = std::move(main), done = std::move(done)]() mutable {
        sources.ping = HookDiagnosticsPing::ping(sources.endpoint, sources.token);
        auto report = HookDiagnosticsReport::make(sources);
        main->post([report = std::move(report), done = std::move(done)] { done(report); });
    }).detach();
}

}  // namespace vazadar
