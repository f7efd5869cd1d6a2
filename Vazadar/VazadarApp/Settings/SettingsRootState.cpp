#include "Vazadar/VazadarApp/Settings/SettingsRootState.hpp"

namespace vazadar {

SettingsRootState::SettingsRootState(std::shared_ptr<SettingsSelection> selection, std::shared_ptr<SettingsHost> host)
    : selection_(std::move(selection)), host_(std::move(host)), flags_(readFlags()), lastTab_(selection_->tab()) {
    selectionObserver_ = selection_->addObserver([this](SettingsSelection::Field field) { selectionChanged(field); });
    hostObserver_ = host_->addChangeObserver([this] { hostChanged(); });
}

SettingsRootState::~SettingsRootState() {
    selection_->removeObserver(selectionObserver_);
    host_->removeChangeObserver(hostObserver_);
}

SettingsRootState::Flags SettingsRootState::readFlags() const {
    return {host_->remoteHostsAllowed(), host_->ownerDeveloperMode(), host_->demoAllowed()};
}

std::vector<SettingsTab> SettingsRootState::sidebarTabs() const {
    return SettingsTabs::sidebarTabs(flags_.remoteHostsAllowed, flags_.developerMode, flags_.demoAllowed);
}

SettingsPage SettingsRootState::page() const {
    return SettingsPageChoice::page(selection_->tab(), flags_.remoteHostsAllowed, flags_.developerMode,
                                    flags_.demoAllowed);
}

void SettingsRootState::selectionChanged(SettingsSelection::Field field) {
    if (field == SettingsSelection::Field::tab) {
        const SettingsTab tab = selection_->tab();
        const bool changed = tab != lastTab_;
        lastTab_ = tab;
        // Leaving the Keypad page forgets the device it was asked to show.
        if (changed && tab != SettingsTab::keypad && selection_->deviceFocus()) selection_->clearDeviceFocus();
    }
    observers_.notify();
}

void SettingsRootState::hostChanged() {
    const Flags now = readFlags();
    const Flags before = flags_;
    if (now == before) return;
    flags_ = now;
    if (before.remoteHostsAllowed && !now.remoteHostsAllowed && selection_->tab() == SettingsTab::remote)
        selection_->setTab(SettingsTab::general);
    const bool developerFlagsChanged = before.developerMode != now.developerMode || before.demoAllowed != now.demoAllowed;
    if (developerFlagsChanged && !now.developerMode && !now.demoAllowed && selection_->tab() == SettingsTab::developer)
        selection_->setTab(SettingsTab::general);
    observers_.notify();
}

}  // namespace vazadar
