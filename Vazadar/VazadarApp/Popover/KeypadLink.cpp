#include "Vazadar/VazadarApp/Popover/KeypadLink.hpp"

namespace vazadar {

KeypadLink KeypadLink::from(const TakeoverState& state) {
    struct Visitor {
        KeypadLink operator()(const TakeoverState::Seized&) const { return inControl(); }
        KeypadLink operator()(const TakeoverState::Seizing&) const { return seizing(); }
        KeypadLink operator()(const TakeoverState::Released&) const { return released(); }
        KeypadLink operator()(const TakeoverState::Disconnected&) const { return notConnected(); }
        KeypadLink operator()(const TakeoverState::Error& e) const { return failed(e.message); }
    };
    return std::visit(Visitor{}, state.value);
}

}  // namespace vazadar
