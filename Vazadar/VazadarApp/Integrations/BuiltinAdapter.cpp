#include "Vazadar/VazadarApp/Integrations/BuiltinAdapter.hpp"

namespace vazadar {

void BuiltinAdapter::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    if (onToggle) onToggle(descriptor_.id, enabled);
}

std::vector<SessionSnapshot> BuiltinAdapter::sessions(const std::vector<SessionSnapshot>& all) const {
    std::vector<SessionSnapshot> out;
    for (const auto& session : all) {
        if (session.agent == descriptor_.id) out.push_back(session);
    }
    return out;
}

}  // namespace vazadar
