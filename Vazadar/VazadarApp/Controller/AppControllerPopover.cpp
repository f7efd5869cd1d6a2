// The popover's visibility, the values it is built from and the detail tiles the frame loop's
// worker renders for it.
#include <set>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

std::set<int64_t> keysOf(const PopoverTileImages& images) {
    std::set<int64_t> keys;
    for (const auto& [key, image] : images) keys.insert(key);
    return keys;
}

PopoverFormFactor formFactorFor(PopoverLayoutPreference preference) {
    switch (preference) {
    case PopoverLayoutPreference::portrait: return PopoverFormFactor::portrait;
    case PopoverLayoutPreference::landscape: return PopoverFormFactor::landscape;
    case PopoverLayoutPreference::list: return PopoverFormFactor::list;
    case PopoverLayoutPreference::automatic:
    case PopoverLayoutPreference::keypad: break;
    }
    return PopoverFormFactor::keypad;
}

std::unordered_map<AgentKind, AdapterPaletteSpec> identityPalettes(const AdapterRegistry* registry,
                                                                   const AppPrefs& prefs) {
    if (!registry) return {};
    std::unordered_map<AgentKind, double> hues;
    for (const auto& [agent, hue] : prefs.agentHues()) hues.emplace(AgentKind(agent), hue);
    const bool anchor =
        prefs.defaults->boolean(VazadarSettingsKey::oneAlarmColour).value_or(VazadarSettingsKey::Default::oneAlarmColour);
    return registry->agentPalettes(hues, anchor, {});
}

std::vector<PopoverModelSource::Adapter> adapters(const AdapterRegistry* registry) {
    std::vector<PopoverModelSource::Adapter> list;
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

PopoverModelSource AppController::popoverSource() const {
    PopoverModelSource s;
    s.sessions = sessions();
    s.takeover = takeover();
    s.phonePadEnabled = phonePadEnabled();
    s.phonesConnected = phonePadStatus().connected;
    s.committedFPS = deviceStats().committedFPS;
    if (device_) {
        if (const auto identity = device_->identity()) s.deviceName = identity->name;
    }
    s.adapters = adapters(registry_.get());
    s.hookState = hookState();
    s.hookEndpoint = hookEndpoint();
    s.keypadProblem = keypadProblem();
    s.lastError = lastError();
    s.trackerError = trackerError();
    s.agentPalettes = agentPaletteSpecs();
    s.identityPalettes = identityPalettes(registry_.get(), prefs_);
    s.keypadTheme = prefs_.keypadTheme();
    s.agentKeypadThemes = prefs_.agentKeypadThemes();
    s.developerMode = developerMode();
    s.hasEmptyKeyAction = prefs_.hasEmptyKeyAction();
    s.padOffloadDismissed = prefs_.defaults->boolean(padOffloadDismissedKey).value_or(false);
    s.keypadLayoutPreview = keypadLayoutPreview();
    s.keypadSnapshot = keypadSnapshot();
    s.usesDetailTiles = popoverUsesDetailTiles();
    s.permissionIssue = livePermissionStatus().issue;
    return s;
}

void AppController::dismissPadOffload() {
    prefs_.defaults->set(padOffloadDismissedKey, true);
}

void AppController::choosePopoverLayout(PopoverLayoutPreference layout) {
    checkOnMain(__func__);
    defaults_->set(AppPrefs::popoverLayoutKey, std::string(toString(layout)));
    if (keyInput_ && keyInput_->popoverKey()) keyInput_->reset();
    refreshPopoverLayout(true);
}

void AppController::refreshPopoverLayout(bool) {
    checkOnMain(__func__);
    const auto formFactor = formFactorFor(prefs_.popoverLayout());
    if (formFactor == popoverLayout_.formFactor) return;
    if (keyInput_ && keyInput_->popoverKey()) keyInput_->reset();
    popoverLayout_ = PopoverLayoutDescriptor{formFactor, 2.0, popoverLayout_.generation + 1};
    updatePaneDemand();
}

void AppController::setPopoverVisible(bool visible) {
    checkOnMain(__func__);
    if (visible) refreshLivePermissions();
    applyReduceMotion();
    popoverVisible_ = visible;
    refreshPopoverLayout(false);
    if (!visible) {
        keypadLayoutPreview_.reset();
        popoverDetailTiles_.reset();
        popoverTileFeed_.update({}, 0);
    }
    updatePaneDemand();
    changed();
}

void AppController::receivePopoverTiles(const PadPlan& plan, const PopoverLayoutDescriptor& layout,
                                        const PopoverTileImages& images) {
    checkOnMain(__func__);
    // A delivery for another layout, or after the popover hid, is dropped.
    if (!popoverVisible_ || !(layout == popoverLayout_)) return;
    popoverTileFeed_.update(images, Date::now().secondsSinceReferenceDate);
    // New images alone reach the squares through the feed, not through a republished model.
    if (popoverDetailTiles_ && popoverDetailTiles_->layout == layout && popoverDetailTiles_->plan == plan &&
        keysOf(popoverDetailTiles_->images) == keysOf(images))
        return;
    popoverDetailTiles_ = PopoverDetailTiles{plan, layout, images};
    changed();
}

}  // namespace vazadar
