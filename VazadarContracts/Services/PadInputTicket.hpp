#pragma once
// One phone press as the phone pad service hands it on: a cancel token the service clears when
// the press no longer counts, and the presentation the phone showed, when it sent one.
#include <atomic>
#include <memory>
#include <optional>

#include "VazadarContracts/Services/PadPresentationLease.hpp"

namespace vazadar {

struct PadInputTicket {
    std::shared_ptr<std::atomic<bool>> valid = std::make_shared<std::atomic<bool>>(true);
    std::optional<PadPresentationLease> presentation;

    bool isValid() const { return valid && valid->load(); }
};

}  // namespace vazadar
