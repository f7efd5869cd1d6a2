#pragma once
// The default presenter of the background-sessions question: a modal message box with the
// prompt's texts, accept first, decline second.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Controller/BackgroundSessionsPrompt.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

class BackgroundSessionsAlert {
public:
    using Presenter = std::function<void(const BackgroundSessionsPrompt&, std::function<void()> accept)>;

    BackgroundSessionsAlert() = delete;

    // Moves to the main queue, brings the alert to the front and calls `accept` only when its
    // first button was chosen.
    static Presenter presenter(std::shared_ptr<MainQueue> main);
    // Asks now, on the main thread; true for the accept button.
    static bool ask(const BackgroundSessionsPrompt& prompt);
};

}  // namespace vazadar
