#include "Vazadar/VazadarApp/Popover/PopoverRoot.hpp"

#include "Vazadar/VazadarApp/Popover/PopoverKeyPresses.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverLinkRules.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModelBuilder.hpp"

namespace vazadar {

namespace {

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

PopoverModelSource PopoverRoot::source(const PopoverHost& controller, const PopoverNeighbours& neighbours) {
    PopoverModelSource s = controller.popoverSource();
    s.checkSetupStatus = neighbours.checkSetupStatus;
    s.updateState = neighbours.updateState;
    s.installedVersion = neighbours.installedVersion;
    s.updateNotice = neighbours.updateNotice;
    s.whatsNew = neighbours.whatsNew;
    s.popoverLayoutPreview = neighbours.popoverLayoutPreview;
    s.popoverDetailTiles = neighbours.detailTiles;
    s.popoverLayout = neighbours.layout;
    return s;
}

PopoverModel PopoverRoot::model(const PopoverHost& controller, const PopoverNeighbours& neighbours) {
    return buildPopoverModel(source(controller, neighbours));
}

PopoverUpdate PopoverRoot::update(const PopoverNeighbours& neighbours, const PopoverShellHooks& hooks) {
    return PopoverUpdate::make(neighbours.updateState, neighbours.installedVersion, neighbours.updateNotice,
                               [install = hooks.installUpdate] { call(install); });
}

PopoverActions PopoverRoot::actions(const std::shared_ptr<PopoverHost>& controller, const PopoverShellHooks& hooks) {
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
        c->dismissPadOffload();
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
