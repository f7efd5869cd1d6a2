#pragma once
// What a phone showed when it pressed: the key map text of its presentation and when the
// phone received it. The phone pad service withdraws a lease by clearing its flag.
#include <atomic>
#include <memory>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct PadPresentationLease {
    std::string map;
    Date receivedAt{};
    std::shared_ptr<std::atomic<bool>> valid = std::make_shared<std::atomic<bool>>(true);

    bool isValid() const { return valid && valid->load(); }
};

}  // namespace vazadar
