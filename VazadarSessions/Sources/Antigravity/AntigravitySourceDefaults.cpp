// The application's own wiring of AntigravitySource: the summaries folder under the home
// folder, the app lookup and the shared language-server endpoint.
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"

namespace vazadar {

AntigravitySource::Options AntigravitySource::Options::makeDefault() {
    Options options(AppPaths::home() / ".gemini" / "antigravity");
    options.questionTransport = []() -> std::optional<AntigravityQuestionTransport> {
        auto& endpoint = AntigravityQuestionEndpoint::shared();
        auto found = endpoint.resolve();
        if (!found) return std::nullopt;
        return endpoint.questionTransport(*found);
    };
    options.textTransport = []() -> std::optional<AntigravityTextTransport> {
        auto& endpoint = AntigravityQuestionEndpoint::shared();
        auto found = endpoint.resolve();
        if (!found) return std::nullopt;
        return endpoint.textTransport(*found);
    };
    options.stopTransport = [] { AntigravityQuestionEndpoint::shared().forget(); };
    options.isRunning = [] { return !AntigravityApplication::shared().mainProcessIDs().empty(); };
    return options;
}

}  // namespace vazadar
