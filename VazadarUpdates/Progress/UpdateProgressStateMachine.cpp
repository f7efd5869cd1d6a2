#include "VazadarUpdates/Progress/UpdateProgressStateMachine.hpp"

#include <algorithm>

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

using Kind = UpdateProgressStateMachine::Phase::Kind;

std::optional<std::string> UpdateProgressStateMachine::Phase::text() const {
    switch (kind) {
        case Kind::failed: return reason;
        case Kind::idle: return std::nullopt;
        case Kind::downloading: return std::string(UpdateProgressCopy::downloading);
        case Kind::verifying: return std::string(UpdateProgressCopy::verifying);
        case Kind::installing: return std::string(UpdateProgressCopy::installing);
        case Kind::restarting: return std::string(UpdateProgressCopy::restarting);
    }
    return std::nullopt;
}

bool UpdateProgressStateMachine::advance(Phase next) {
    const Kind now = phase.kind;
    bool allowed = false;
    switch (next.kind) {
        case Kind::idle:
        case Kind::failed: allowed = true; break;
        case Kind::downloading: allowed = now == Kind::idle; break;
        case Kind::verifying: allowed = now == Kind::idle || now == Kind::downloading; break;
        case Kind::installing: allowed = now == Kind::idle || now == Kind::verifying; break;
        case Kind::restarting: allowed = now == Kind::installing; break;
    }
    if (!allowed) return false;
    if (next.kind != Kind::downloading) fraction.reset();
    phase = std::move(next);
    return true;
}

void UpdateProgressStateMachine::setFraction(std::optional<double> value) {
    if (phase.kind != Kind::downloading) return;
    if (!value) {
        fraction.reset();
        return;
    }
    // Not above 0 (NaN included) is 0.
    const double clamped = !(*value > 0) ? 0 : std::min(*value, 1.0);
    fraction = fraction ? std::max(*fraction, clamped) : clamped;
}

}  // namespace vazadar
