#include "Vazadar/VazadarApp/Popover/PopoverRoot.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/BuiltinAdapter.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverKeyPresses.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverLinkRules.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModelBuilder.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

using Key = VazadarSettingsKey;

namespace {

void call(const std::function<void()>& f) {
    if (f) f();
}

std::unordered_map<AgentKind, AdapterPaletteSpec> identityPalettes(const AppController& controller) {
    const auto& registry = controller.adapterRegistry();
    if (!registry) return {};
    std::unordered_map<AgentKind, double> hues;
    for (const auto& [agent, hue] : controller.prefs().agentHues()) hues.emplace(AgentKind(agent), hue);
    const auto& defaults = controller.prefs().defaults;
    const bool anchor = defaults->boolean(Key::oneAlarmColour).value_or(Key::Default::oneAlarmColour);
    return registry->agentPalettes(hues, anchor, {});
}

std::vector<PopoverModelSource::Adapter> adapters(const AppController& controller) {
    std::vector<PopoverModelSource::Adapter> list;
    const auto& registry = controller.adapterRegistry();
    if (!registry) return list;
    const auto status = registry->status();
    for (const auto& adapter : registry->adapters()) {
        PopoverModelSource::Adapter entry{adapter->descriptor(), adapter->isEnabled(), std::nullopt};
        if (const auto found = status.find(entry.descriptor.id); found != status.end()) entry.status = found->second;
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

PopoverModelSource PopoverRoot::source(AppController& controller, const PopoverNeighbours& neighbours) {
    PopoverModelSource s;
    s.sessions = controller.sessions();
    s.takeover = controller.takeover();
    s.phonePadEnabled = controller.phonePadEnabled();
    s.phonesConnected = controller.phonePadStatus().connected;
    s.checkSetupStatus = neighbours.checkSetupStatus;
    s.committedFPS = controller.deviceStats().committedFPS;
    if (const auto& device = controller.device()) {
        if (const auto identity = device->identity()) s.deviceName = identity->name;
    }
    s.adapters = adapters(controller);
    s.hookState = controller.hookState();
    s.hookEndpoint = controller.hookEndpoint();
    s.keypadProblem = controller.keypadProblem();
    s.lastError = controller.lastError();
    s.trackerError = controller.trackerError();
    s.agentPalettes = controller.agentPaletteSpecs();
    s.identityPalettes = identityPalettes(controller);
    s.keypadTheme = controller.prefs().keypadTheme();
    s.agentKeypadThemes = controller.prefs().agentKeypadThemes();
    s.developerMode = controller.developerMode();
    s.updateState = neighbours.updateState;
    s.installedVersion = neighbours.installedVersion;
    s.updateNotice = neighbours.updateNotice;
    s.whatsNew = neighbours.whatsNew;
    s.hasEmptyKeyAction = controller.prefs().hasEmptyKeyAction();
    s.padOffloadDismissed = controller.prefs().defaults->boolean(padOffloadDismissedKey).value_or(false);
    s.popoverLayoutPreview = neighbours.popoverLayoutPreview;
    s.keypadLayoutPreview = controller.keypadLayoutPreview();
    s.keypadSnapshot = controller.keypadSnapshot();
    s.usesDetailTiles = controller.popoverUsesDetailTiles();
    s.popoverDetailTiles = neighbours.detailTiles;
    s.popoverLayout = neighbours.layout;
    s.permissionIssue = controller.livePermissionStatus().issue;
    return s;
}

PopoverModel PopoverRoot::model(AppController& controller, const PopoverNeighbours& neighbours) {
    return buildPopoverModel(source(controller, neighbours));
}

PopoverUpdate PopoverRoot::update(const PopoverNeighbours& neighbours, const PopoverShellHooks& hooks) {
    return PopoverUpdate::make(neighbours.updateState, neighbours.installedVersion, neighbours.updateNotice,
                               [install = hooks.installUpdate] { call(install); });
}

PopoverActions PopoverRoot::actions(const std::shared_ptr<AppController>& controller, const PopoverShellHooks& hooks) {
    PopoverActions a;
    const auto c = controller;
    a.decide = [c](const SessionSnapshot& s, bool allow) { return c->decideOnScreen(s, allow); };
    a.decideAsync = [c](const SessionSnapshot& s, bool allow, std::function<void(ApprovalDecisionOutcome)> done) {
        c->decideOnScreen(s, allow, std::move(done));
    };
    a.answer = [c](const SessionSnapshot& s, const PopoverActions::Picks& picks) { return c->answerOnScreen(s, picks); };
    a.tapKey = [c](int64_t key) { PopoverKeyPresses::tap(c->keyInput(), key); };
    a.beginKeyPress = [c](int64_t key) { return PopoverKeyPresses::begin(c->keyInput(), key); };
    a.endKeyPress = [c](int64_t key) { PopoverKeyPresses::end(c->keyInput(), key); };
    a.cancelKeyPress = [c](int64_t key) { PopoverKeyPresses::cancel(c->keyInput(), key); };
    a.setPinned = [c](const SessionSnapshot& s, bool pinned) { c->setPinned(s, pinned); };
    a.page = [c](int64_t steps) { c->keyInput().handleScroll(steps); };
    a.topics = [c] { c->toggleTopicPicker(); };
    a.scrollGesture = [](bool) {};
    a.setTakeover = [c](bool on) { c->requestTakeover(on); };
    a.open = [c, close = hooks.closePopover](const SessionSnapshot& s) {
        call(close);
        c->focusSession(s);
    };
    a.settings = [open = hooks.openSettings](std::optional<std::string> tab, std::optional<AgentKind> agent) {
        if (open) open(std::move(tab), std::move(agent), std::nullopt);
    };
    a.openDeviceSettings = [open = hooks.openSettings](PopoverActions::DeviceFocus device) {
        if (open) open(std::string("keypad"), std::nullopt, device);
    };
    a.quit = [quit = hooks.quit] { call(quit); };
    a.dismissPadOffload = [c, rebuild = hooks.rebuild] {
        c->prefs().defaults->set(padOffloadDismissedKey, true);
        call(rebuild);
    };
    a.download = [openURL = hooks.openURL](const URL& url) {
        if (openURL && PopoverLinkRules::isDownloadAddress(url)) openURL(url);
    };
    a.dismissProblem = [c] { c->clearErrors(); };
    a.dismissWhatsNew = [f = hooks.dismissWhatsNew] { call(f); };
    a.showWhatsNew = [f = hooks.showWhatsNew] { call(f); };
    a.showUpdateWhatsNew = [f = hooks.showUpdateWhatsNew](const WhatsNewOffer& offer) {
        if (f) f(offer);
    };
    a.feedback = [f = hooks.openFeedback] {
        if (f) f(false);
    };
    a.reportBug = [f = hooks.openFeedback] {
        if (f) f(true);
    };
    a.openSettingsURL = [openURL = hooks.openURL](const URL& url) {
        if (openURL && PopoverLinkRules::isHelpPage(url)) openURL(url);
    };
    a.snapshot = [c, close = hooks.closePopover, reveal = hooks.revealFile, folder = hooks.snapshotFolder] {
        const auto written = c->saveKeypadSnapshot(folder);
        if (!written) return;
        call(close);
        if (reveal) reveal(*written);
    };
    return a;
}

}  // namespace vazadar
