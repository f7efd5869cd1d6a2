#include "VazadarUpdates/State/UpdateState.hpp"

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
