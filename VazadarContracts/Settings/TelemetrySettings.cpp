#include "VazadarContracts/Settings/TelemetrySettings.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

bool isBuiltIn(const std::string& kind) {
    const auto& kinds = AgentKind::builtIns();
    return std::any_of(kinds.begin(), kinds.end(), [&](const AgentKind& k) { return k.rawValue == kind; });
}

// Non-finite gives `fallback`; at or below `low` gives `low`, above `high` gives `high`.
double bounded(double value, double fallback, double low, double high) {
    if (!std::isfinite(value)) return fallback;
    if (value <= low) return low;
    if (value > high) return high;
    return value;
}

// A hue moved into 0 <= hue < 360.
double wrappedHue(double hue) {
    double r = std::fmod(hue, 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative remainder rounds up to 360, and -0 is written "-0".
    if (r >= 360.0 || r == 0) r = 0;
    return r;
}

}  // namespace

std::map<std::string, bool> TelemetrySettings::builtInsEnabled() {
    std::map<std::string, bool> out;
    for (const auto& kind : AgentKind::builtIns()) out[kind.rawValue] = true;
    return out;
}

std::map<std::string, double> TelemetrySettings::builtInBaseHues() {
    std::map<std::string, double> out;
    for (const auto& kind : AgentKind::builtIns()) out[kind.rawValue] = AdapterPaletteSpec::defaults(kind).baseHue;
    return out;
}

const TelemetrySettings& TelemetrySettings::defaults() {
    static const TelemetrySettings value = [] {
        TelemetrySettings t;
        t.launchAtLogin = false;
        t.autoTakeOverOnLaunch = true;
        t.restoreOnQuit = true;
        t.showBackgroundSessions = false;
        t.keyActionsEnabled = true;
        t.oneAlarmColour = false;
        t.keyGlyphs = true;
        t.adapterAPIEnabled = false;
        t.handoverOnSleep = true;
        t.reorderOn = "turns";
        t.lockedMode = "all";
        t.pressAction = "openSession";
        t.holdAction = "focus";
        t.targetFPS = 30;
        t.idleDimMinutes = 10;
        t.recencyMinutes = 120;
        t.brightness = 0.8;
        t.remoteHostCount = 0;
        return t;
    }();
    return value;
}

TelemetrySettings TelemetrySettings::sanitized() const {
    TelemetrySettings t = *this;

    std::vector<std::string> approve;
    for (const auto& kind : approveFromKeypad)
        if (isBuiltIn(kind)) approve.push_back(kind);
    std::sort(approve.begin(), approve.end());
    approve.erase(std::unique(approve.begin(), approve.end()), approve.end());
    t.approveFromKeypad = std::move(approve);

    t.brightness = bounded(brightness, 0, 0, 1);
    if (orbBrightness) t.orbBrightness = bounded(*orbBrightness, 1, 0.5, 1);
    if (colourKeysBy && *colourKeysBy != "agent" && *colourKeysBy != "state") t.colourKeysBy = "agent";
    if (textSpeed) t.textSpeed = bounded(*textSpeed, 18, 5, 200);
    if (allowedExternalCount) t.allowedExternalCount = std::clamp<int64_t>(*allowedExternalCount, 0, 50);
    if (disabledExternalCount) t.disabledExternalCount = std::clamp<int64_t>(*disabledExternalCount, 0, 50);
    if (t.enabledAgents) std::erase_if(*t.enabledAgents, [](const auto& entry) { return !isBuiltIn(entry.first); });
    if (t.agentHues) {
        std::erase_if(*t.agentHues, [](const auto& entry) { return !isBuiltIn(entry.first) || !std::isfinite(entry.second); });
        for (auto& [kind, hue] : *t.agentHues) hue = wrappedHue(hue);
    }
    if (t.agentKeypadThemes) {
        std::erase_if(*t.agentKeypadThemes, [](const auto& entry) {
            return !isBuiltIn(entry.first) || !fromString<KeypadTheme>(entry.second).has_value();
        });
    }
    t.targetFPS = std::clamp<int64_t>(targetFPS, 1, 60);
    t.idleDimMinutes = std::clamp<int64_t>(idleDimMinutes, 0, 1440);
    t.recencyMinutes = std::clamp<int64_t>(recencyMinutes, 0, 10080);
    t.remoteHostCount = std::clamp<int64_t>(remoteHostCount, 0, 50);
    return t;
}

JSON toJSON(const TelemetrySettings& s) {
    JSONObjectOut out;
    out.put("launchAtLogin", s.launchAtLogin)
        .put("autoTakeOverOnLaunch", s.autoTakeOverOnLaunch)
        .put("restoreOnQuit", s.restoreOnQuit)
        .put("showBackgroundSessions", s.showBackgroundSessions)
        .put("keyActionsEnabled", s.keyActionsEnabled)
        .put("oneAlarmColour", s.oneAlarmColour)
        .put("keyGlyphs", s.keyGlyphs)
        .put("adapterAPIEnabled", s.adapterAPIEnabled)
        .put("handoverOnSleep", s.handoverOnSleep)
        .put("reorderOn", s.reorderOn)
        .put("lockedMode", s.lockedMode)
        .put("pressAction", s.pressAction)
        .put("holdAction", s.holdAction)
        .put("approveFromKeypad", s.approveFromKeypad)
        .put("targetFPS", s.targetFPS)
        .put("idleDimMinutes", s.idleDimMinutes)
        .put("recencyMinutes", s.recencyMinutes)
        .put("brightness", s.brightness)
        .put("remoteHostCount", s.remoteHostCount)
        .putIfPresent("onboardingDone", s.onboardingDone)
        .putIfPresent("menuBarWaitingDot", s.menuBarWaitingDot)
        .putIfPresent("menuBarWaitingCount", s.menuBarWaitingCount)
        .putIfPresent("hideOnClickElsewhere", s.hideOnClickElsewhere)
        .putIfPresent("colourKeysBy", s.colourKeysBy)
        .putIfPresent("zcodeTaskFocus", s.zcodeTaskFocus)
        .putIfPresent("toggleHotKey", s.toggleHotKey)
        .putIfPresent("menuHotKey", s.menuHotKey)
        .putIfPresent("followReduceMotion", s.followReduceMotion)
        .putIfPresent("focusTerminalTab", s.focusTerminalTab)
        .putIfPresent("orbBrightness", s.orbBrightness)
        .putIfPresent("textSpeed", s.textSpeed)
        .putIfPresent("allowedExternalCount", s.allowedExternalCount)
        .putIfPresent("disabledExternalCount", s.disabledExternalCount)
        .putIfPresent("enabledAgents", s.enabledAgents)
        .putIfPresent("agentHues", s.agentHues)
        .putIfPresent("agentKeypadThemes", s.agentKeypadThemes);
    return out.take();
}

DecodeResult<TelemetrySettings> fromJSON(const JSONIn& in, JSONTag<TelemetrySettings>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("TelemetrySettings"));
    TelemetrySettings s;
    VAZADAR_TRY_DECODE(s.launchAtLogin, in.decode<bool>("launchAtLogin"));
    VAZADAR_TRY_DECODE(s.autoTakeOverOnLaunch, in.decode<bool>("autoTakeOverOnLaunch"));
    VAZADAR_TRY_DECODE(s.restoreOnQuit, in.decode<bool>("restoreOnQuit"));
    VAZADAR_TRY_DECODE(s.showBackgroundSessions, in.decode<bool>("showBackgroundSessions"));
    VAZADAR_TRY_DECODE(s.keyActionsEnabled, in.decode<bool>("keyActionsEnabled"));
    VAZADAR_TRY_DECODE(s.oneAlarmColour, in.decode<bool>("oneAlarmColour"));
    VAZADAR_TRY_DECODE(s.keyGlyphs, in.decode<bool>("keyGlyphs"));
    VAZADAR_TRY_DECODE(s.adapterAPIEnabled, in.decode<bool>("adapterAPIEnabled"));
    VAZADAR_TRY_DECODE(s.handoverOnSleep, in.decode<bool>("handoverOnSleep"));
    VAZADAR_TRY_DECODE(s.reorderOn, in.decode<std::string>("reorderOn"));
    VAZADAR_TRY_DECODE(s.lockedMode, in.decode<std::string>("lockedMode"));
    VAZADAR_TRY_DECODE(s.pressAction, in.decode<std::string>("pressAction"));
    VAZADAR_TRY_DECODE(s.holdAction, in.decode<std::string>("holdAction"));
    VAZADAR_TRY_DECODE(s.approveFromKeypad, in.decode<std::vector<std::string>>("approveFromKeypad"));
    VAZADAR_TRY_DECODE(s.targetFPS, in.decode<int64_t>("targetFPS"));
    VAZADAR_TRY_DECODE(s.idleDimMinutes, in.decode<int64_t>("idleDimMinutes"));
    VAZADAR_TRY_DECODE(s.recencyMinutes, in.decode<int64_t>("recencyMinutes"));
    VAZADAR_TRY_DECODE(s.brightness, in.decode<double>("brightness"));
    VAZADAR_TRY_DECODE(s.remoteHostCount, in.decode<int64_t>("remoteHostCount"));
    VAZADAR_TRY_DECODE(s.onboardingDone, in.decodeIfPresent<bool>("onboardingDone"));
    VAZADAR_TRY_DECODE(s.menuBarWaitingDot, in.decodeIfPresent<bool>("menuBarWaitingDot"));
    VAZADAR_TRY_DECODE(s.menuBarWaitingCount, in.decodeIfPresent<bool>("menuBarWaitingCount"));
    VAZADAR_TRY_DECODE(s.hideOnClickElsewhere, in.decodeIfPresent<bool>("hideOnClickElsewhere"));
    VAZADAR_TRY_DECODE(s.colourKeysBy, in.decodeIfPresent<std::string>("colourKeysBy"));
    VAZADAR_TRY_DECODE(s.zcodeTaskFocus, in.decodeIfPresent<bool>("zcodeTaskFocus"));
    VAZADAR_TRY_DECODE(s.toggleHotKey, in.decodeIfPresent<bool>("toggleHotKey"));
    VAZADAR_TRY_DECODE(s.menuHotKey, in.decodeIfPresent<bool>("menuHotKey"));
    VAZADAR_TRY_DECODE(s.followReduceMotion, in.decodeIfPresent<bool>("followReduceMotion"));
    VAZADAR_TRY_DECODE(s.focusTerminalTab, in.decodeIfPresent<bool>("focusTerminalTab"));
    VAZADAR_TRY_DECODE(s.orbBrightness, in.decodeIfPresent<double>("orbBrightness"));
    VAZADAR_TRY_DECODE(s.textSpeed, in.decodeIfPresent<double>("textSpeed"));
    VAZADAR_TRY_DECODE(s.allowedExternalCount, in.decodeIfPresent<int64_t>("allowedExternalCount"));
    VAZADAR_TRY_DECODE(s.disabledExternalCount, in.decodeIfPresent<int64_t>("disabledExternalCount"));
    VAZADAR_TRY_DECODE(s.enabledAgents, (in.decodeIfPresent<std::map<std::string, bool>>("enabledAgents")));
    VAZADAR_TRY_DECODE(s.agentHues, (in.decodeIfPresent<std::map<std::string, double>>("agentHues")));
    VAZADAR_TRY_DECODE(s.agentKeypadThemes, (in.decodeIfPresent<std::map<std::string, std::string>>("agentKeypadThemes")));
    return s;
}

}  // namespace vazadar
