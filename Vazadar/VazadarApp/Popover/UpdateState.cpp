#include "Vazadar/VazadarApp/Popover/UpdateState.hpp"

#include <string_view>

namespace vazadar {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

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

std::optional<WhatsNewOffer> releaseOffer(const UpdateState& state, const std::optional<BetaUpdateNotice>& notice) {
    if (!notice) return std::nullopt;
    const auto* ready = std::get_if<UpdateState::Ready>(&state.value);
    const std::string& candidate = ready ? ready->version : notice->version;
    if (notice->version != candidate || !notice->message) return std::nullopt;
    const auto text = trimmed(*notice->message);
    if (text.empty()) return std::nullopt;
    return WhatsNewOffer{candidate, std::string(text)};
}

}  // namespace vazadar
