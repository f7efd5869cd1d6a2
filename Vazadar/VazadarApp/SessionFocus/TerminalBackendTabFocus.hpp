#pragma once
// Tab focus through the terminals' own tools (tmux, kitty, WezTerm, cmux); the terminal's
// window is then raised through the host activation walk.
#include <memory>

#include "Vazadar/VazadarApp/SessionFocus/HostAppActivator.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalTabFocusing.hpp"
#include "VazadarIntegration/Terminal/TerminalTabFocus.hpp"

namespace vazadar {

class TerminalBackendTabFocus final : public TerminalTabFocusing {
public:
    // `activator` empty: one on $DISPLAY logging to the application log.
    explicit TerminalBackendTabFocus(TerminalTools tools = TerminalTools::standard(),
                                     std::shared_ptr<HostAppActivator> activator = nullptr);

    TerminalFocusOutcome focus(const TerminalFocusRequest& request, const std::function<bool()>& cancelled) override;

private:
    std::shared_ptr<HostAppActivator> activator_;
    TerminalTabFocus focus_;
};

}  // namespace vazadar
