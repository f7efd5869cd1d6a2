#include "Vazadar/VazadarApp/Popover/PopoverModelBuilder.hpp"

#include "Vazadar/VazadarApp/Text/PopoverText.hpp"
#include "VazadarContracts/Session/AgentCapabilities.hpp"

namespace vazadar {

namespace {

std::optional<PadImageRef> previewMatching(const std::optional<std::pair<PadPlan, PadImageRef>>& preview,
                                           const std::optional<PadPlan>& plan) {
    if (preview && plan && preview->first == *plan) return preview->second;
    return std::nullopt;
}

std::vector<AgentNotice> agentNotices(const std::vector<PopoverModelSource::Adapter>& adapters) {
    std::vector<AgentNotice> notices;
    for (const auto& adapter : adapters) {
        if (!adapter.enabled || !adapter.status) continue;
        if (adapter.status->kind() != IntegrationStatus::Kind::needsReview) continue;
        notices.push_back({adapter.descriptor.id, std::string(adapter.status->payload().value_or(""))});
    }
    return notices;
}

std::vector<AgentKind> installHints(const std::vector<PopoverModelSource::Adapter>& adapters) {
    std::vector<AgentKind> hints;
    for (const auto& adapter : adapters) {
        if (!adapter.enabled || adapter.descriptor.id.rawValue == "codex") continue;
        if (!adapter.descriptor.capabilities.contains(AgentCapabilities::hookIntegration)) continue;
        if (!adapter.status || adapter.status->kind() != IntegrationStatus::Kind::notInstalled) continue;
        hints.push_back(adapter.descriptor.id);
    }
    return hints;
}

std::optional<PadPlan> presentedPlan(const PopoverModelSource& source, const PadPlan& current) {
    const auto& tiles = source.popoverDetailTiles;
    if (!tiles) return std::nullopt;
    const auto& tileMode = tiles->plan.layout.mode;
    const auto& mode = current.layout.mode;
    if (!tileMode.is<PadMode::Focus>() || !mode.is<PadMode::Focus>()) return std::nullopt;
    if (tileMode == mode) return std::nullopt;
    if (!detailTileImages(tiles, current)) return std::nullopt;
    return tiles->plan;
}

}  // namespace

std::string popoverHookLine(const HookServerState& state, const std::optional<HookEndpoint>& endpoint) {
    switch (state.kind) {
        case HookServerState::Case::listening: return "Listening  ·  " + PopoverText::hookListenerDescription(endpoint);
        case HookServerState::Case::failed: return state.message;
        case HookServerState::Case::stopped: break;
    }
    return "Hook server stopped";
}

PopoverModel buildPopoverModel(const PopoverModelSource& source) {
    PopoverModel model;
    model.sessions = source.sessions;
    model.developerMode = source.developerMode;
    model.whatsNew = source.whatsNew;
    model.keypadSnapshot = source.keypadSnapshot;
    model.takeoverState = source.takeover;
    model.permissionIssue = source.permissionIssue;
    model.phoneEnabled = source.phonePadEnabled;
    model.phoneConnected = source.phonesConnected > 0;
    model.checkSetupStatus = source.checkSetupStatus;
    model.measuredFPS = source.committedFPS;
    model.deviceName = source.deviceName;
    model.keypadTheme = source.keypadTheme;
    model.agentKeypadThemes = source.agentKeypadThemes;
    model.hasEmptyKeyAction = source.hasEmptyKeyAction;
    model.tileStyle = source.usesDetailTiles ? PopoverTileStyle::detail : PopoverTileStyle::mirror;
    model.orbBrightness = 1.0;
    model.followsReduceMotion = true;
    model.agentPalettes = source.agentPalettes;
    model.identityPalettes = source.identityPalettes;
    model.link = source.takeover ? KeypadLink::from(*source.takeover) : KeypadLink::notConnected();
    model.hookLine = popoverHookLine(source.hookState, source.hookEndpoint);
    model.agentNotices = agentNotices(source.adapters);
    model.installHints = installHints(source.adapters);
    model.padOffloadVisible = !source.deviceName && source.phonesConnected == 0 && !source.padOffloadDismissed;
    model.keypadPreview = previewMatching(source.popoverLayoutPreview, source.keypadSnapshot)
                              .or_else([&] { return previewMatching(source.keypadLayoutPreview, source.keypadSnapshot); })
                              .value_or(nullptr);
    const PadPlan current = source.keypadSnapshot ? *source.keypadSnapshot : model.effectivePlan();
    if (source.keypadSnapshot) model.detailTiles = detailTileImages(source.popoverDetailTiles, *source.keypadSnapshot);
    model.presentedPlan = presentedPlan(source, current);
    model.layout = source.popoverDetailTiles ? source.popoverDetailTiles->layout : source.popoverLayout;
    model.problem = source.keypadProblem;
    if (!model.problem) model.problem = source.lastError;
    if (!model.problem) model.problem = source.trackerError;
    if (!source.updateState.is<UpdateState::Ready>()) model.updateAvailable = source.updateNotice;
    for (const auto& session : source.sessions) model.approvalAgents.insert(session.agent);
    return model;
}

}  // namespace vazadar
