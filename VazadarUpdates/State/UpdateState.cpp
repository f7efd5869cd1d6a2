#include "VazadarUpdates/State/UpdateState.hpp"

namespace vazadar {

bool UpdateState::transition(UpdateState next) {
    bool allowed = false;
    if (next.is<Failed>() || next.is<Idle>()) allowed = true;
    else if (next.is<Ready>()) allowed = is<Checking>() || is<Downloading>();
    else if (next.is<UpToDate>() || next.is<Downloading>()) allowed = is<Checking>();
    else if (next.is<Installing>()) allowed = is<Ready>();
    else if (next.is<Checking>()) allowed = is<Idle>() || is<UpToDate>() || is<Ready>() || is<Failed>();
    if (allowed) value = std::move(next.value);
    return allowed;
}

bool UpdateState::beginInstalling(bool blocked) {
    if (blocked || !is<Ready>()) return false;
    value = Installing{};
    return true;
}

}  // namespace vazadar
