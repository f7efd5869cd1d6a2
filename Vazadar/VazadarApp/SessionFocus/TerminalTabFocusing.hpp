#pragma once
// Selects the terminal tab that runs a session. Called away from the main thread; it stops
// early once `cancelled` answers true.
#include <functional>

#include "VazadarContracts/Terminal/TerminalFocusOutcome.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalFocusRequest.hpp"

namespace vazadar {

class TerminalTabFocusing {
public:
    virtual ~TerminalTabFocusing() = default;
    virtual TerminalFocusOutcome focus(const TerminalFocusRequest& request,
                                       const std::function<bool()>& cancelled) = 0;
};

}  // namespace vazadar
