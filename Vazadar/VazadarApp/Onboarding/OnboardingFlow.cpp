#include "Vazadar/VazadarApp/Onboarding/OnboardingFlow.hpp"

#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/BuiltinAdapter.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

std::shared_ptr<OnboardingFlow> OnboardingFlow::create(std::shared_ptr<AppController> controller, Window window) {
    return std::shared_ptr<OnboardingFlow>(new OnboardingFlow(std::move(controller), std::move(window)));
}

OnboardingFlow::OnboardingFlow(std::shared_ptr<AppController> controller, Window window)
    : controller_(std::move(controller)), window_(std::move(window)) {}

OnboardingModel OnboardingFlow::model() const { return OnboardingModel::make(*controller_); }

OnboardingActions OnboardingFlow::actions() {
    std::weak_ptr<OnboardingFlow> weak = weak_from_this();
    auto with = [weak](auto work) {
        return [weak, work](auto&&... arguments) {
            if (auto flow = weak.lock()) work(*flow, arguments...);
        };
    };
    OnboardingActions actions;
    actions.next = with([](OnboardingFlow& flow) { flow.next(); });
    actions.setEnabled = with([](OnboardingFlow& flow, const AgentKind& kind, bool on) { flow.setEnabled(kind, on); });
    actions.install = with([](OnboardingFlow& flow, const AgentKind& kind) { flow.install(kind); });
    actions.remove = with([](OnboardingFlow& flow, const AgentKind& kind) { flow.remove(kind); });
    actions.takeOver = with([](OnboardingFlow& flow) { flow.takeOver(); });
    actions.notNow = with([](OnboardingFlow& flow) { flow.notNow(); });
    actions.openPanel = with([](OnboardingFlow& flow) { flow.finish(false); });
    actions.pairPhone = with([](OnboardingFlow& flow) { flow.finish(true); });
    return actions;
}

void OnboardingFlow::appear() {
    if (appeared_) return;
    appeared_ = true;
    controller_->setPreviewClient(true);
    std::weak_ptr<OnboardingFlow> weak = weak_from_this();
    controller_->refreshClaudeCodeStatus([weak] {
        auto flow = weak.lock();
        // The refresh belongs to the open window; once it went, the second half is dropped.
        if (!flow || !flow->appeared_) return;
        flow->controller_->adapterRegistry()->refreshStatuses([] {});
    });
}

void OnboardingFlow::disappear() {
    if (!appeared_) return;
    appeared_ = false;
    controller_->setPreviewClient(false);
    if (!finished_) storeDone();
}

void OnboardingFlow::next() { step_ = std::min(step_ + 1, lastStep); }

void OnboardingFlow::setEnabled(const AgentKind& kind, bool on) {
    const auto& registry = *controller_->adapterRegistry();
    const auto enabled = registry.enabledAgents();
    if (!on && enabled.contains(kind) && enabled.size() < 2) return;
    if (auto* adapter = registry.builtinAdapter(kind)) adapter->setEnabled(on);
}

void OnboardingFlow::install(const AgentKind& kind) {
    if (!controller_->adapterRegistry()->enabledAgents().contains(kind)) return;
    // The install outlives the window; the registry refuses a second one while it runs.
    controller_->installIntegration(kind);
}

void OnboardingFlow::remove(const AgentKind& kind) {
    if (kind != AgentKind::claudeCode) return;
    removeClaudeCodeIntegration(*controller_);
}

void OnboardingFlow::removeClaudeCodeIntegration(AppController& controller, std::function<void()> completion) {
    std::weak_ptr<AppController> weak = controller.weak_from_this();
    controller.uninstallIntegration(AgentKind::claudeCode, [weak, completion = std::move(completion)] {
        if (auto controller = weak.lock()) {
            const auto status = controller->adapterRegistry()->status();
            const auto found = status.find(AgentKind::claudeCode);
            const bool gone = found != status.end() && found->second.kind() == IntegrationStatus::Kind::notInstalled;
            controller->setClaudeOnboardingNotice(gone ? ClaudeOnboardingNotice::removeDone
                                                       : ClaudeOnboardingNotice::removeError);
        }
        if (completion) completion();
    });
}

void OnboardingFlow::takeOver() {
    markFinished();
    controller_->requestTakeover(true);
    if (window_.close) window_.close();
}

void OnboardingFlow::notNow() {
    markFinished();
    if (window_.close) window_.close();
}

void OnboardingFlow::finish(bool openSettings) {
    markFinished();
    if (window_.close) window_.close();
    if (openSettings) {
        if (window_.openKeypadSettings) window_.openKeypadSettings();
    } else if (window_.showPopover) {
        window_.showPopover();
    }
}

void OnboardingFlow::markFinished() {
    finished_ = true;
    storeDone();
}

void OnboardingFlow::storeDone() {
    controller_->prefs().defaults->set(AppPrefs::onboardingDoneKey, true);
    controller_->setOnboardingDone(true);
}

}  // namespace vazadar
