#pragma once
// No terminal back end: every tab focus answers unsupported, so focus falls back to the
// session's link and its host application.
#include "Vazadar/VazadarApp/SessionFocus/TerminalTabFocusing.hpp"

namespace vazadar {

class UnsupportedTerminalTabFocus final : public TerminalTabFocusing {
public:
    TerminalFocusOutcome focus(const TerminalFocusRequest&, const std::function<bool()>&) override {
        return TerminalFocusOutcome::unsupported;
    }
};

}  // namespace vazadar
