#pragma once
// What the update helper shows and how it keeps its window alive while it waits: the progress
// panel, the failure alert and the run-loop pumps. The program owns no widgets.
#include <string>

namespace vazadar {

class UpdateHelperSurface {
public:
    virtual ~UpdateHelperSurface() = default;

    // Main thread.
    virtual void showPanel(const std::string& heading) = 0;
    virtual void hidePanel() = 0;
    // Runs the main thread's events for about `seconds`.
    virtual void pump(double seconds) = 0;
    // From the install thread: the panel reads "Restarting Vazadar…" before this returns.
    virtual void showRestartingLabel() = 0;
    // Main thread; returns when dismissed (or at once without a display).
    virtual void showFailureAlert(const std::string& title, const std::string& text) = 0;
};

}  // namespace vazadar
