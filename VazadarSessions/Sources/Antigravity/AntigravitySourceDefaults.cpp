// The application's own wiring of AntigravitySource: the summaries folder under the home
// folder, the app lookup and its language-server endpoint.
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityServices.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"

namespace vazadar {

AntigravitySource::Options AntigravitySource::Options::makeDefault() {
    Options options(AppPaths::home() / ".gemini" / "antigravity");
    auto services = AntigravityServices::makeDefault();
    options.questionTransport = [services]() -> std::optional<AntigravityQuestionTransport> {
        auto& endpoint = *services->endpoint;
        auto found = endpoint.resolve();
        if (!found) return std::nullopt;
        return endpoint.questionTransport(*found);
    };
    options.textTransport = [services]() -> std::optional<AntigravityTextTransport> {
        auto& endpoint = *services->endpoint;
        auto found = endpoint.resolve();
        if (!found) return std::nullopt;
        return endpoint.textTransport(*found);
    };
    options.stopTransport = [services] { services->endpoint->forget(); };
    options.isRunning = [services] { return services->application->isRunning(); };
    return options;
}

}  // namespace vazadar
