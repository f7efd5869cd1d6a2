#pragma once
// The app lookup and the language-server endpoint the application's Antigravity pieces use;
// the endpoint keeps a reference to the application, so both live here together.
#include <memory>

#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"

namespace vazadar {

struct AntigravityServices {
    std::shared_ptr<AntigravityApplication> application;
    std::shared_ptr<AntigravityQuestionEndpoint> endpoint;

    static std::shared_ptr<AntigravityServices> makeDefault() {
        auto services = std::make_shared<AntigravityServices>();
        services->application = std::make_shared<AntigravityApplication>(AntigravityApplication::Settings{});
        services->endpoint = AntigravityQuestionEndpoint::create(*services->application);
        return services;
    }
};

}  // namespace vazadar
