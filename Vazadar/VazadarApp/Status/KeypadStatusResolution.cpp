#include "Vazadar/VazadarApp/Status/KeypadStatusResolution.hpp"

#include <array>
#include <string_view>

#include "VazadarContracts/Session/StatusCopy.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::KeypadStatusResolution {

namespace {
// "0xe00002e2" is the refused-access return code the transport reports for EACCES and EPERM.
constexpr std::array<std::string_view, 3> blockedMarks{"input monitoring", "not permitted", "0xe00002e2"};
}  // namespace

bool isBlockedError(const std::string& message) {
    std::string lower = unicode::lowercased(message);
    for (auto mark : blockedMarks) {
        if (lower.find(mark) != std::string::npos) return true;
    }
    return false;
}

std::string resolve(const TakeoverState& state, bool inputAllowed, double framesPerSecond) {
    if (!inputAllowed) return std::string(StatusCopy::keypadBlockedStatus);
    if (state.is<TakeoverState::Disconnected>()) return std::string(StatusCopy::keypadNotConnected);
    if (state.is<TakeoverState::Released>()) return std::string(StatusCopy::keypadNotDriven);
    if (state.is<TakeoverState::Seizing>()) return std::string(StatusCopy::keypadTakingOver);
    if (state.is<TakeoverState::Seized>()) return StatusCopy::keypadInControlText(framesPerSecond);
    if (isBlockedError(state.errorMessage().value_or(""))) return std::string(StatusCopy::keypadBlockedStatus);
    return std::string(StatusCopy::keypadConnected);
}

MenuPresentation menuPresentation(const TakeoverState& state, const std::optional<LivePermissionIssue>& permission,
                                  const std::optional<std::string>& problem, double framesPerSecond) {
    MenuPresentation presentation;
    presentation.permission = permission;
    if (permission && permission->kind == LivePermissionKind::inputMonitoring) return presentation;
    presentation.statusLine = resolve(state, true, framesPerSecond);
    presentation.dismissibleProblem = problem;
    return presentation;
}

}  // namespace vazadar::KeypadStatusResolution
