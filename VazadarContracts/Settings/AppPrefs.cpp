#include "VazadarContracts/Settings/AppPrefs.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Settings/SettingsCategory.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

using Key = VazadarSettingsKey;

namespace {

JSON str(std::string_view s) { return JSON(std::string(s)); }

template <class E>
E enumOr(const std::optional<std::string>& stored, E fallback) {
    if (!stored) return fallback;
    return fromString<E>(*stored).value_or(fallback);
}

std::vector<std::string> stringsOf(const std::optional<JSON>& array) {
    std::vector<std::string> out;
    if (!array || !array->is_array()) return out;
    for (const auto& e : *array)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

}  // namespace

AppPrefs::AppPrefs() : defaults(PreferencesStore::standard()) {}

std::string AppPrefs::phonePadPolicyKey() { return std::string(kApplicationIdentifierPrefix) + ".enterprise.phonepad.enabled"; }

const std::vector<AgentKind>& AppPrefs::awayAgents() {
    static const std::vector<AgentKind> agents{AgentKind::claudeCode, AgentKind::zcode, AgentKind::codex};
    return agents;
}

JSON AppPrefs::defaultValues() {
    JSON syncCategories = JSON::array();
    for (auto c : settingsCategoryAllCases) syncCategories.push_back(str(toString(c)));
    const std::pair<std::string, JSON> entries[] = {
        {std::string(phonePadEnabledKey), false},
        {phonePadPolicyKey(), false},
        {std::string(popoverLayoutKey), str(toString(PopoverLayoutPreference::automatic))},
        {std::string(desktopMobileTypefaceKey), str(toString(TypefacePreset::googleSansFlex))},
        {std::string(keypadTypefaceKey), str(toString(TypefacePreset::atkinsonHyperlegibleNext))},
        {std::string(automaticUpdatesKey), true},
        {std::string(telemetryDisabledKey), false},
        {std::string(syncEnabledKey), false},
        {std::string(syncCategoriesKey), syncCategories},
        {std::string(syncHasJoinedKey), false},
        {std::string(onboardingDoneKey), false},
        {std::string(menuBarWaitingDotKey), true},
        {std::string(menuBarWaitingCountKey), false},
        {std::string(handoverOnSleepKey), true},
        {std::string(pressActionKey), str(toString(PressAction::openSession))},
        {std::string(holdActionKey), "focus"},
        {std::string(focusTerminalTabKey), true},
        {std::string(zcodeTaskFocusKey), true},
        {std::string(toggleHotKeyKey), true},
        {std::string(menuHotKeyKey), true},
        {std::string(orbBrightnessKey), 1.0},
        {std::string(followReduceMotionKey), true},
    };
    JSON out = JSON::object();
    for (const auto& [k, v] : entries) out[k] = v;
    JSON away = JSON::array();
    for (const auto& kind : awayAgents()) away.push_back(kind.rawValue);
    out[std::string(awayEnabledKey)] = false;
    out[std::string(awayAllowedOnThisMacKey)] = true;
    out[std::string(awayHoldCeilingSecondsKey)] = 600;
    out[std::string(awayEndOfTurnWaitSecondsKey)] = 600;
    out[std::string(awayEnabledAgentsKey)] = away;
    return out;
}

std::set<std::string> AppPrefs::nonEmptyStringSet(std::string_view key) const {
    std::set<std::string> out;
    for (auto& s : stringsOf(defaults->array(key)))
        if (!s.empty()) out.insert(std::move(s));
    return out;
}

std::set<std::string> AppPrefs::disabledAgents() const { return nonEmptyStringSet(Key::disabledAgents); }

std::vector<AgentKind> AppPrefs::enabledAgents() const {
    const auto disabled = disabledAgents();
    std::vector<AgentKind> out;
    for (const auto& kind : AgentKind::builtIns())
        if (!disabled.contains(kind.rawValue)) out.push_back(kind);
    return out;
}

std::map<std::string, double> AppPrefs::agentHues() const {
    std::map<std::string, double> out;
    auto dict = defaults->dictionary(Key::agentHues);
    if (!dict) return out;
    for (const auto& [agent, value] : dict->items()) {
        if (!value.is_number()) continue;
        const double hue = value.get<double>();
        if (!std::isfinite(hue)) continue;
        double r = std::fmod(hue, 360.0);
        if (r < 0) r += 360.0;
        out[agent] = r;
    }
    return out;
}

std::map<std::string, std::string> AppPrefs::normalisedAgentKeypadThemes(const JSON& dictionary) {
    std::map<std::string, std::string> out;
    if (!dictionary.is_object()) return out;
    for (const auto& [agent, value] : dictionary.items()) {
        if (!value.is_string()) continue;
        const auto& name = value.get_ref<const std::string&>();
        if (name.empty()) continue;
        auto theme = keypadThemeFromStoredValue(name);
        out[agent] = theme ? std::string(toString(*theme)) : name;
    }
    return out;
}

std::map<std::string, KeypadTheme> AppPrefs::agentKeypadThemes() const {
    std::map<std::string, KeypadTheme> out;
    auto dict = defaults->dictionary(Key::agentKeypadThemes);
    if (!dict) return out;
    bool legacy = false;
    for (const auto& [agent, value] : dict->items()) {
        if (!value.is_string()) continue;
        const auto& name = value.get_ref<const std::string&>();
        auto theme = keypadThemeFromStoredValue(name);
        if (!theme) continue;
        out[agent] = *theme;
        if (name != toString(*theme)) legacy = true;
    }
    if (legacy && defaults->hasStoredValue(Key::agentKeypadThemes)) {
        // Only the legacy names change: entries this version cannot read stay stored.
        JSON rewritten = *dict;
        for (auto& [agent, value] : rewritten.items()) {
            if (value.is_string() && value.get_ref<const std::string&>() == "mochi") value = str(toString(KeypadTheme::neko));
        }
        defaults->set(Key::agentKeypadThemes, std::move(rewritten));
    }
    return out;
}

KeypadTheme AppPrefs::keypadTheme() const {
    auto stored = defaults->object(Key::keypadTheme);
    if (stored && stored->is_string()) {
        const auto& name = stored->get_ref<const std::string&>();
        if (auto theme = keypadThemeFromStoredValue(name)) {
            if (name != toString(*theme)) defaults->set(Key::keypadTheme, str(toString(*theme)));
            return *theme;
        }
        // A theme name from a newer version: read as the default, but keep it stored.
        if (!name.empty()) return KeypadTheme::frosted;
    }
    if (defaults->hasStoredValue(Key::keypadTheme)) defaults->set(Key::keypadTheme, str(toString(KeypadTheme::frosted)));
    return KeypadTheme::frosted;
}

ColourKeysBy AppPrefs::colourKeysBy() const {
    return defaults->string(Key::colourKeysBy) == "state" ? ColourKeysBy::state : ColourKeysBy::agent;
}

LockedMode AppPrefs::lockedMode() const {
    auto s = defaults->string(Key::lockedMode);
    if (s == "orbs") return LockedMode::orbs;
    if (s == "off") return LockedMode::off;
    return LockedMode::all;
}

PressAction AppPrefs::pressAction() const {
    auto s = defaults->string(pressActionKey);
    if (s == "markRead") return PressAction::markRead;
    if (s == "nothing") return PressAction::nothing;
    return PressAction::openSession;
}

TypefacePreset AppPrefs::desktopMobileTypeface() const {
    return enumOr(defaults->string(desktopMobileTypefaceKey), TypefacePreset::googleSansFlex);
}

TypefacePreset AppPrefs::keypadTypeface() const {
    return enumOr(defaults->string(keypadTypefaceKey), TypefacePreset::atkinsonHyperlegibleNext);
}

PopoverLayoutPreference AppPrefs::popoverLayout() const {
    return enumOr(defaults->string(popoverLayoutKey), PopoverLayoutPreference::automatic);
}

std::vector<std::string> AppPrefs::remoteHosts() const {
    std::vector<std::string> out;
    for (auto& s : stringsOf(defaults->array(Key::remoteHosts)))
        if (!s.empty()) out.push_back(std::move(s));
    return out;
}

std::map<std::string, std::vector<std::string>> AppPrefs::remoteCodexHomes() const {
    std::map<std::string, std::vector<std::string>> out;
    auto dict = defaults->dictionary(Key::remoteCodexHomes);
    if (!dict) return out;
    for (const auto& [host, value] : dict->items()) {
        std::vector<std::string> homes;
        bool allStrings = value.is_array();
        if (allStrings) {
            for (const auto& e : value) {
                if (!e.is_string()) {
                    allStrings = false;
                    break;
                }
                homes.push_back(e.get<std::string>());
            }
        }
        out[host] = allStrings ? std::move(homes) : std::vector<std::string>{};
    }
    return out;
}

std::set<std::string> AppPrefs::allowedExternalAgents() const { return nonEmptyStringSet(Key::allowedExternalAgents); }

std::map<std::string, std::string> AppPrefs::allowedExternalFingerprints() const {
    std::map<std::string, std::string> out;
    auto dict = defaults->dictionary(Key::allowedExternalFingerprints);
    if (!dict) return out;
    for (const auto& [kind, value] : dict->items()) {
        if (kind.empty() || !value.is_string() || value.get_ref<const std::string&>().empty()) continue;
        out[kind] = value.get<std::string>();
    }
    return out;
}

namespace {
bool storedBoolean(const PreferencesStore& store, std::string_view key, bool fallback) {
    auto v = store.object(key);
    if (!v || !v->is_boolean()) return fallback;
    return v->get<bool>();
}

int64_t storedInteger(const PreferencesStore& store, std::string_view key, int64_t lo, int64_t hi, int64_t fallback) {
    auto v = store.integer(key);
    if (!v) return fallback;
    return std::clamp(*v, lo, hi);
}
}  // namespace

bool AppPrefs::awayAllowedOnThisMac() const { return storedBoolean(*defaults, awayAllowedOnThisMacKey, true); }
int64_t AppPrefs::awayHoldCeilingSeconds() const { return storedInteger(*defaults, awayHoldCeilingSecondsKey, 30, 600, 600); }
int64_t AppPrefs::awayEndOfTurnWaitSeconds() const { return storedInteger(*defaults, awayEndOfTurnWaitSecondsKey, 0, 600, 600); }
bool AppPrefs::automaticUpdates() const { return storedBoolean(*defaults, automaticUpdatesKey, true); }
bool AppPrefs::hideOnClickElsewhere() const { return storedBoolean(*defaults, Key::hideOnClickElsewhere, true); }

std::vector<AgentKind> AppPrefs::awayEnabledAgents() const {
    auto stored = defaults->array(awayEnabledAgentsKey);
    if (!stored) return awayAgents();
    const auto names = stringsOf(stored);
    std::vector<AgentKind> out;
    for (const auto& kind : awayAgents())
        if (std::find(names.begin(), names.end(), kind.rawValue) != names.end()) out.push_back(kind);
    return out;
}

bool AppPrefs::hasEmptyKeyAction() const {
    auto text = defaults->string(Key::emptyKeyURL);
    if (!text) return false;
    auto result = EmptyKeyURLValidator::validate(*text);
    return result.has_value() && result->has_value();
}

EmptyKeyURLResult AppPrefs::setEmptyKeyURL(std::string_view text) const {
    auto result = EmptyKeyURLValidator::validate(text);
    if (result) defaults->set(Key::emptyKeyURL, str(EmptyKeyURLValidator::trim(text)));
    return result;
}

std::vector<int64_t> AppPrefs::recencyChoices(int64_t including) {
    std::vector<int64_t> choices{30, 60, 120, 240, 480, 1440};
    if (std::find(choices.begin(), choices.end(), including) == choices.end()) {
        choices.push_back(including);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

std::string AppPrefs::newHookToken() { return randomHexToken(16); }

void AppPrefs::registerDefaultsAndMigrate() const {
    // 1. Defaults live only in the registration domain.
    VazadarSettingsKey::Default::registerIn(*defaults);
    defaults->registerDefaults(defaultValues());

    // 2. Codex approvals moved to the agent's own prompt: once per user.
    if (!defaults->boolean(codexNativeApprovalMigratedKey).value_or(false)) {
        JSON remaining = JSON::array();
        for (const auto& s : defaults->stringArray(Key::approveFromKeypad).value_or(std::vector<std::string>{}))
            if (s != AgentKind::codex.rawValue) remaining.push_back(s);
        defaults->set(Key::approveFromKeypad, std::move(remaining));
        defaults->set(codexNativeApprovalMigratedKey, true);
    }

    // 3. and 4. Legacy theme names; unknown names from newer versions stay stored.
    (void)keypadTheme();
    if (defaults->hasStoredValue(Key::agentKeypadThemes)) {
        if (auto dict = defaults->dictionary(Key::agentKeypadThemes)) {
            defaults->set(Key::agentKeypadThemes, toJSON(normalisedAgentKeypadThemes(*dict)));
        } else {
            defaults->remove(Key::agentKeypadThemes);
        }
    }

    // 5. Retired keys.
    defaults->remove("vazadar.app.popoverTileLook");
    defaults->remove("vazadar.app.phoneTileLook");

    // 6. Hook token.
    if (defaults->string(Key::hookToken).value_or("").empty()) defaults->set(Key::hookToken, newHookToken());
}

TelemetrySettings AppPrefs::telemetrySettings() const {
    const PreferencesStore& s = *defaults;
    auto b = [&](std::string_view key) { return s.boolean(key).value_or(false); };
    TelemetrySettings t;
    t.launchAtLogin = b(Key::launchAtLogin);
    t.autoTakeOverOnLaunch = b(Key::autoTakeOverOnLaunch);
    t.restoreOnQuit = true;
    t.showBackgroundSessions = b(Key::showBackgroundSessions);
    t.keyActionsEnabled = true;
    t.oneAlarmColour = b(Key::oneAlarmColour);
    t.keyGlyphs = b(Key::keyGlyphs);
    t.adapterAPIEnabled = b(Key::adapterAPIEnabled);
    t.handoverOnSleep = true;
    t.reorderOn = "turns";
    t.lockedMode = std::string(toString(lockedMode()));
    t.pressAction = std::string(toString(pressAction()));
    t.holdAction = "focus";
    for (const auto& kind : AgentKind::builtIns()) t.approveFromKeypad.push_back(kind.rawValue);
    const int64_t fps = s.integer(Key::targetFPS).value_or(0);
    t.targetFPS = fps <= 0 ? 30 : std::clamp<int64_t>(fps, 1, 30);
    t.idleDimMinutes = std::max<int64_t>(0, s.integer(Key::idleDimMinutes).value_or(0));
    const int64_t recency = s.integer(Key::recencyMinutes).value_or(0);
    t.recencyMinutes = recency <= 0 ? 120 : std::min<int64_t>(recency, 10080);
    t.brightness = s.number(Key::brightness).value_or(0);
    t.remoteHostCount = static_cast<int64_t>(remoteHosts().size());

    t.onboardingDone = b(onboardingDoneKey);
    t.menuBarWaitingDot = b(menuBarWaitingDotKey);
    t.menuBarWaitingCount = b(menuBarWaitingCountKey);
    t.hideOnClickElsewhere = hideOnClickElsewhere();
    t.colourKeysBy = std::string(toString(colourKeysBy()));
    t.zcodeTaskFocus = true;
    t.toggleHotKey = b(toggleHotKeyKey);
    t.menuHotKey = b(menuHotKeyKey);
    t.followReduceMotion = true;
    t.focusTerminalTab = true;
    t.orbBrightness = 1.0;
    t.textSpeed = 18.0;
    auto external = [](const std::set<std::string>& ids) {
        return static_cast<int64_t>(std::count_if(ids.begin(), ids.end(), [](const std::string& id) {
            return id.find('.') != std::string::npos;
        }));
    };
    t.allowedExternalCount = external(allowedExternalAgents());
    t.disabledExternalCount = external(disabledAgents());

    const auto enabled = enabledAgents();
    const auto hues = agentHues();
    const auto themes = agentKeypadThemes();
    std::map<std::string, bool> enabledMap;
    std::map<std::string, double> hueMap;
    std::map<std::string, std::string> themeMap;
    for (const auto& kind : AgentKind::builtIns()) {
        enabledMap[kind.rawValue] = std::find(enabled.begin(), enabled.end(), kind) != enabled.end();
        auto hue = hues.find(kind.rawValue);
        hueMap[kind.rawValue] = hue != hues.end() ? hue->second : AdapterPaletteSpec::defaults(kind).baseHue;
        if (auto theme = themes.find(kind.rawValue); theme != themes.end())
            themeMap[kind.rawValue] = std::string(toString(theme->second));
    }
    t.enabledAgents = std::move(enabledMap);
    t.agentHues = std::move(hueMap);
    t.agentKeypadThemes = std::move(themeMap);
    return t;
}

}  // namespace vazadar
