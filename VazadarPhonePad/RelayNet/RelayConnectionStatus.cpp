#include "VazadarPhonePad/RelayNet/RelayConnectionStatus.hpp"

namespace vazadar {

std::optional<std::string> RelayConnectionStatus::displayText() const {
    if (case_ == Case::unavailable) return "Away from desk unavailable";
    return std::nullopt;
}

}  // namespace vazadar
