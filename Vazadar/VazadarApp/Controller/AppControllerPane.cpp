// The controller's side of the pane endpoint: starting it, its demand reports and the input
// of pane clients, decisions included.
#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Pane/PaneDecisionGuard.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {

void AppController::startPaneEndpoint() {
    checkOnMain(__func__);
    if (paneBridge_ && !paneBridge_->serving()) paneBridge_->start();
}

void AppController::installPaneHandlers() {
    checkOnMain(__func__);
    if (paneBridge_) {
        std::weak_ptr<AppController> weak = weak_from_this();
        paneBridge_->setOnDemand([weak](int64_t count, PaneDemandMode mode, PaneFormFactorValue formFactor) {
            if (auto self = weak.lock()) self->paneDemandModeChanged(count, mode, formFactor);
        });
        paneBridge_->setInputApplier([weak](const PaneInputCommand& command, std::optional<int32_t> peer) {
            auto self = weak.lock();
            if (!self) return PaneInputResult{503, "{\"error\":\"unavailable\"}"};
            return self->applyPaneInput(command, peer);
        });
    }
    publishPaneHostState();
}

void AppController::paneDemandModeChanged(int64_t count, PaneDemandMode mode, PaneFormFactorValue formFactor) {
    checkOnMain(__func__);
    const PaneDemandMode old = paneDemandMode_;
    paneSubscriberCount_ = count;
    paneDemandMode_ = mode;
    paneRequestedFormFactor_ = formFactor;
    updatePaneDemand();
    using K = PaneDemandMode::Kind;
    const bool rose = (old.kind == K::none && mode.kind != K::none) || (old.kind == K::onStateChange && mode.kind == K::live);
    // A new subscriber gets a full frame at once.
    if (rose) frameLoop_->requestPaneImmediate(true);
}

std::optional<PopoverLayoutDescriptor> AppController::paneLayoutDescriptor() const {
    // While the popover shows detail tiles the pane follows its layout.
    if (popoverVisible_ && popoverUsesDetailTiles()) return popoverLayout_;
    if (paneDemandMode_.kind == PaneDemandMode::Kind::none) return std::nullopt;
    PopoverFormFactor formFactor = popoverLayout_.formFactor;
    switch (paneRequestedFormFactor_) {
    case PaneFormFactorValue::automatic: break;
    case PaneFormFactorValue::keypad: formFactor = PopoverFormFactor::keypad; break;
    case PaneFormFactorValue::portrait: formFactor = PopoverFormFactor::portrait; break;
    case PaneFormFactorValue::landscape: formFactor = PopoverFormFactor::landscape; break;
    case PaneFormFactorValue::list: formFactor = PopoverFormFactor::list; break;
    }
    if (formFactor == popoverLayout_.formFactor) return popoverLayout_;
    return PopoverLayoutDescriptor{formFactor, 2.0, popoverLayout_.generation};
}

void AppController::updatePaneDemand() {
    checkOnMain(__func__);
    using K = PaneDemandMode::Kind;
    const bool live = paneDemandMode_.kind == K::live;
    frameLoop_->setPopoverLayout(paneLayoutDescriptor());
    frameLoop_->setPaneDemand(popoverVisible_ || live);
    frameLoop_->setPaneStateOnly(!popoverVisible_ && paneDemandMode_.kind == K::onStateChange);
    // Without demand the worker has no pane consumer and publishes nothing.
    DetailTileWorker::PaneCallback onPane;
    if (paneDemandMode_.kind != K::none && paneBridge_) {
        onPane = [weak = std::weak_ptr<PaneEndpointBridge>(paneBridge_)](const PopoverPaneOutput& output) {
            if (auto bridge = weak.lock()) bridge->publishFrame(output);
        };
    }
    frameLoop_->setPaneOutput(std::move(onPane), paneDemandMode_.kind == K::onStateChange);
    frameLoop_->setPreviewWanted(previewClients_ > 0 || (popoverVisible_ && !popoverUsesDetailTiles()));
    const bool paneCaps = !popoverVisible_ && previewClients_ == 0 && live;
    frameLoop_->setPaneMaxFPS(paneCaps ? std::optional<int64_t>(paneDemandMode_.maxFPS) : std::nullopt);
    updateLoopMode();
}

bool AppController::paneClientIsFocusedAgent(std::optional<int32_t> peerPID) const {
    if (!peerPID) return false;
    const auto focused = focusedSession();
    if (!focused || !focused->pid) return false;
    if (!PaneDecisionGuard::descendsFrom(*peerPID, *focused->pid, PaneDecisionGuard::processParents())) return false;
    AppLog::log("pane decision: refused for client pid " + std::to_string(*peerPID) + " (" +
                processExecutablePath(*peerPID).value_or("unknown executable") + "), a descendant of agent pid " +
                std::to_string(*focused->pid) + " of session " + focused->uid());
    return true;
}

PaneInputResult AppController::paneDecision(PaneFocusRole role, const PaneEndpointServer::Presented& presented,
                                            std::optional<int32_t> peerPID) {
    checkOnMain(__func__);
    if (!demoSceneID_ && paneClientIsFocusedAgent(peerPID)) return PaneInputResult::forbidden("forbidden_peer");
    const auto focused = focusedSession();
    if (!demoSceneID_) {
        if (role == PaneFocusRole::allow) {
            const bool noneShown = (!focused || !focused->pendingApproval) && !presented.approval;
            const bool matches = focused && presented.approval && presented.approval->sessionUID == focused->uid() &&
                                 focused->pendingApproval && presented.approval->request == *focused->pendingApproval;
            if (!noneShown && !matches) {
                AppLog::log("pane decision: allow dropped (shown approval does not match live request)");
                return PaneInputResult::staleEpoch(presented.epoch);
            }
        } else if (role == PaneFocusRole::deny) {
            const bool matches = focused && presented.denyApproval && focused->pendingApproval &&
                                 presented.denyApproval->sessionUID == focused->uid() &&
                                 presented.denyApproval->request == *focused->pendingApproval;
            if (!matches) {
                AppLog::log("pane decision: deny dropped (shown approval does not match live request)");
                return PaneInputResult::staleEpoch(presented.epoch);
            }
        } else if (role == PaneFocusRole::send) {
            std::optional<std::string> shownID;
            if (focused)
                if (auto picker = questionPickers_.find(focused->uid()); picker != questionPickers_.end())
                    shownID = picker->second.info().requestID;
            const bool matches = focused && presented.question && focused->pendingQuestion &&
                                 focused->pendingQuestion->requestID && shownID &&
                                 presented.question->sessionUID == focused->uid() &&
                                 presented.question->requestID == *focused->pendingQuestion->requestID &&
                                 presented.question->requestID == *shownID;
            if (!matches) {
                AppLog::log("pane decision: send dropped (shown question does not match live request)");
                return PaneInputResult::staleEpoch(presented.epoch);
            }
        }
    }
    const bool dispatched =
        handlePaneDecision(role, presented.approval, presented.denyApproval, presented.question, peerPID);
    return PaneInputResult::ok(presented.epoch, dispatched);
}

PaneInputResult AppController::paneFocusTap(const PaneInputCommand& command, const PaneEndpointServer::Presented& presented,
                                            std::optional<int32_t> peerPID) {
    checkOnMain(__func__);
    if (!command.x || !command.y) return PaneInputResult::error("missing_coordinates");
    if (!padMode().is<PadMode::Focus>()) return PaneInputResult::staleEpoch(presented.epoch);
    // The hit boxes the pane was shown, in order; edges count as inside.
    for (const auto& rect : presented.rects) {
        if (*command.x < rect.x || *command.x > rect.x + rect.w || *command.y < rect.y || *command.y > rect.y + rect.h)
            continue;
        if (rect.role == "deny") return paneDecision(PaneFocusRole::deny, presented, peerPID);
        if (rect.role == "send") return paneDecision(PaneFocusRole::send, presented, peerPID);
        if (rect.role == "allow") return paneDecision(PaneFocusRole::allow, presented, peerPID);
        if (rect.action == "hold") keyInput_->handlePaneInput(rect.key);
        else keyInput_->tap(rect.key);
        return PaneInputResult::ok(presented.epoch, true);
    }
    return PaneInputResult::ok(presented.epoch, false);
}

void AppController::paneBack() {
    checkOnMain(__func__);
    const PadMode mode = padMode();
    if (const auto* sub = mode.as<PadMode::SubagentFocus>()) {
        setPadMode(PadLayoutPlanner::openMode(sub->parentUID, sub->page, sessions_));
    } else if (const auto* list = mode.as<PadMode::Subagents>()) {
        setPadMode(PadMode::focus(list->parentUID));
    } else if (topicNavigation_.pickerOpen) {
        topicNavigation_.pickerOpen = false;
        ++topicNavigation_.pickerEpoch;
        ++topicNavigation_.revision;
        applyTopicNavigation(true);
    } else if (mode.is<PadMode::Focus>()) {
        cancelKeyInteractions();
    } else {
        keyInput_->tap(8);
    }
}

PaneInputResult AppController::applyPaneInput(const PaneInputCommand& command, std::optional<int32_t> peerPID) {
    checkOnMain(__func__);
    if (!paneBridge_) return PaneInputResult{503, "{\"error\":\"unavailable\"}"};
    const auto presented = paneBridge_->server().presentedRequests();
    if (command.epoch != presented.epoch) return PaneInputResult::staleEpoch(presented.epoch);
    using K = PaneInputCommand::Kind;
    const bool longPress = command.event == PaneInputCommand::Event::longPress;
    switch (command.kind) {
    case K::key: {
        if (!command.key || *command.key < 0 || *command.key > 8) return PaneInputResult::error("invalid_key");
        const int64_t key = *command.key;
        if (padMode().is<PadMode::Focus>()) {
            if (!showsQuestion()) {
                if (key == 8 && longPress) return paneDecision(PaneFocusRole::allow, presented, peerPID);
                if (key == 6 && !longPress) return paneDecision(PaneFocusRole::deny, presented, peerPID);
            } else if (key == 8 && longPress) {
                return paneDecision(PaneFocusRole::send, presented, peerPID);
            }
        }
        if (longPress) keyInput_->handlePaneInput(key);
        else keyInput_->tap(key);
        return PaneInputResult::ok(presented.epoch, true);
    }
    case K::pagePrev: keyInput_->handleScroll(-1); return PaneInputResult::ok(presented.epoch, true);
    case K::pageNext: keyInput_->handleScroll(1); return PaneInputResult::ok(presented.epoch, true);
    case K::focusTap: return paneFocusTap(command, presented, peerPID);
    case K::back: paneBack(); return PaneInputResult::ok(presented.epoch, true);
    case K::openSettings:
        if (!command.target) return PaneInputResult::error("invalid_target");
        return PaneInputResult::ok(presented.epoch, paneBridge_->openSettings(*command.target));
    }
    return PaneInputResult::error("invalid_input");
}

}  // namespace vazadar
