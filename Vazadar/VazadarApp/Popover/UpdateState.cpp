#include "Vazadar/VazadarApp/Popover/UpdateState.hpp"

namespace vazadar {

std::optional<std::string> updateProgressText(const UpdateState& state) {
    struct Visitor {
        std::optional<std::string> operator()(const UpdateState::Ready& r) const {
            return "Vazadar " + r.version + " is ready — Install and relaunch";
        }
        std::optional<std::string> operator()(const UpdateState::Failed& f) const { return f.message; }
        std::optional<std::string> operator()(const UpdateState::Idle&) const { return std::nullopt; }
        std::optional<std::string> operator()(const UpdateState::UpToDate&) const { return "Vazadar is up to date"; }
        std::optional<std::string> operator()(const UpdateState::Checking&) const { return "Checking for updates…"; }
        std::optional<std::string> operator()(const UpdateState::Downloading&) const { return "Downloading update…"; }
        std::optional<std::string> operator()(const UpdateState::Installing&) const { return "Preparing update…"; }
    };
    return std::visit(Visitor{}, state.value);
}

}  // namespace vazadar
