#include "VazadarSync/Settings/SettingsDocument.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarContracts/Palette/StateColours.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/ColourKeysBy.hpp"
#include "VazadarContracts/Settings/LockedMode.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/Base/InternetDateTime.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

using Case = SettingsDocument::RuleKind::Case;
using Key = VazadarSettingsKey;

constexpr size_t maximumHues = 32;

bool isBuiltIn(std::string_view kind) {
    for (const auto& builtIn : AgentKind::builtIns())
        if (builtIn.rawValue == kind) return true;
    return false;
}

template <class E>
std::set<std::string> rawValues() {
    std::set<std::string> out;
    for (auto value : allCases<E>) out.emplace(toString(value));
    return out;
}

// A whole number within 64-bit integers (a double holding an integer is one).
std::optional<int64_t> wholeNumber(const JSONValue& value) {
    auto number = value.numberValue();
    if (!number || std::trunc(*number) != *number) return std::nullopt;
    return checkedIntegerCast<int64_t>(*number);
}

std::optional<JSONValue> normalizedHues(const JSONValue& value) {
    const auto* members = value.objectValue();
    if (!members || members->size() > maximumHues) return std::nullopt;
    for (const auto& [name, hue] : *members) {
        if (!isBuiltIn(name) && !AgentKind::isValidExternalKind(name)) return std::nullopt;
        auto degrees = hue.numberValue();
        if (!degrees || !std::isfinite(*degrees) || *degrees < 0 || *degrees >= 360) return std::nullopt;
    }
    return value;
}

std::optional<JSONValue> normalizedStateColours(const JSONValue& value) {
    const auto* members = value.objectValue();
    const auto& names = StateColours::stateNames();
    if (!members || members->size() > names.size()) return std::nullopt;
    for (const auto& [name, colour] : *members) {
        if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
        auto text = colour.stringValue();
        if (!text || !StateColours::parseHex(*text)) return std::nullopt;
    }
    return value;
}

std::optional<JSONValue> normalizedBuiltIns(const JSONValue& value) {
    const auto* elements = value.arrayValue();
    if (!elements) return std::nullopt;
    std::set<std::string> kinds;
    for (const auto& element : *elements) {
        auto text = element.stringValue();
        if (!text || !isBuiltIn(*text)) return std::nullopt;
        kinds.emplace(*text);
    }
    JSONValue::Array sorted;
    for (const auto& kind : kinds) sorted.emplace_back(kind);
    return JSONValue(std::move(sorted));
}

// The stored list of switched-off agents narrowed to the built-in kinds, in their order.
JSONValue builtInsOnly(const JSONValue& value) {
    JSONValue::Array kept;
    for (const auto& element : *value.arrayValue())
        if (auto text = element.stringValue(); text && isBuiltIn(*text)) kept.push_back(element);
    return JSONValue(std::move(kept));
}

}  // namespace

SettingsDocument::RuleKind SettingsDocument::RuleKind::number(double minimum, double maximum) {
    RuleKind kind = of(Case::number);
    kind.minimum = minimum;
    kind.maximum = maximum;
    return kind;
}

SettingsDocument::RuleKind SettingsDocument::RuleKind::integer(int64_t minimum, int64_t maximum) {
    RuleKind kind = of(Case::integer);
    kind.integerMinimum = minimum;
    kind.integerMaximum = maximum;
    return kind;
}

SettingsDocument::RuleKind SettingsDocument::RuleKind::choice(std::set<std::string> choices) {
    RuleKind kind = of(Case::choice);
    kind.choices = std::move(choices);
    return kind;
}

SettingsDocument::RuleKind SettingsDocument::RuleKind::of(Case kind) {
    RuleKind out;
    out.kind = kind;
    return out;
}

SettingsDocument::Rule::Rule(SettingsCategory category, std::string wireKey, std::optional<std::string> storeKey,
                             RuleKind kind)
    : category(category), wireKey(wireKey), storeKey(storeKey.value_or(wireKey)), kind(std::move(kind)) {}

std::optional<JSONValue> SettingsDocument::Rule::normalized(const JSONValue& value) const {
    switch (kind.kind) {
        case Case::number: {
            auto number = value.numberValue();
            if (!number || !std::isfinite(*number) || *number < kind.minimum || *number > kind.maximum) return std::nullopt;
            return value;
        }
        case Case::integer: {
            auto number = wholeNumber(value);
            if (!number || *number < kind.integerMinimum || *number > kind.integerMaximum) return std::nullopt;
            return value;
        }
        case Case::choice: {
            auto text = value.stringValue();
            if (!text || !kind.choices.contains(std::string(*text))) return std::nullopt;
            return value;
        }
        case Case::boolean:
            if (!value.boolValue()) return std::nullopt;
            return value;
        case Case::theme:
            if (!value.stringValue()) return std::nullopt;
            return JSONValue(toString(KeypadTheme::frosted));
        case Case::hues: return normalizedHues(value);
        case Case::builtIns: return normalizedBuiltIns(value);
        case Case::stateColours: return normalizedStateColours(value);
    }
    return std::nullopt;
}

const std::set<std::string>& SettingsDocument::pressActionChoices() {
    static const std::set<std::string> choices{"openSession", "markRead", "nothing"};
    return choices;
}

const std::set<std::string>& SettingsDocument::holdActionChoices() {
    static const std::set<std::string> choices{"focus", "nothing"};
    return choices;
}

const std::vector<SettingsDocument::Rule>& SettingsDocument::rules() {
    static const std::vector<Rule> table = [] {
        using C = SettingsCategory;
        const auto boolean = RuleKind::of(Case::boolean);
        auto key = [](std::string_view k) { return std::string(k); };
        auto same = std::optional<std::string>();
        return std::vector<Rule>{
            {C::look, key(Key::agentHues), same, RuleKind::of(Case::hues)},
            {C::look, key(Key::keypadTheme), same, RuleKind::of(Case::theme)},
            {C::look, key(Key::oneAlarmColour), same, boolean},
            {C::look, key(Key::colourKeysBy), same, RuleKind::choice(rawValues<ColourKeysBy>())},
            {C::look, key(Key::stateColours), same, RuleKind::of(Case::stateColours)},
            {C::look, key(Key::keyGlyphs), same, boolean},
            {C::look, key(Key::providerAppIcons), same, boolean},
            {C::look, "orbBrightness", key(AppPrefs::orbBrightnessKey), RuleKind::number(0.5, 1.0)},
            {C::look, key(Key::brightness), same, RuleKind::number(0.0, 1.0)},
            {C::look, "followReduceMotion", key(AppPrefs::followReduceMotionKey), boolean},
            {C::look, key(Key::textSpeed), same, RuleKind::number(5.0, 200.0)},
            {C::look, key(Key::targetFPS), same, RuleKind::integer(1, 30)},
            {C::keys, key(Key::recencyMinutes), same, RuleKind::integer(1, 10080)},
            {C::keys, key(Key::reorderOn), same, RuleKind::choice(rawValues<ReorderOn>())},
            {C::keys, key(Key::lockedMode), same, RuleKind::choice(rawValues<LockedMode>())},
            {C::keys, key(Key::showBackgroundSessions), same, boolean},
            {C::keys, key(Key::idleDimMinutes), same, RuleKind::integer(0, INT64_MAX)},
            {C::keys, key(Key::keyActionsEnabled), same, boolean},
            {C::keys, "pressAction", key(AppPrefs::pressActionKey), RuleKind::choice(pressActionChoices())},
            {C::keys, "holdAction", key(AppPrefs::holdActionKey), RuleKind::choice(holdActionChoices())},
            {C::keys, "disabledBuiltIns", key(Key::disabledAgents), RuleKind::of(Case::builtIns)},
            {C::menubar, "menuBarWaitingDot", key(AppPrefs::menuBarWaitingDotKey), boolean},
            {C::menubar, "menuBarWaitingCount", key(AppPrefs::menuBarWaitingCountKey), boolean},
            {C::menubar, "toggleHotKey", key(AppPrefs::toggleHotKeyKey), boolean},
            {C::menubar, "menuHotKey", key(AppPrefs::menuHotKeyKey), boolean},
            {C::menubar, key(Key::autoTakeOverOnLaunch), same, boolean},
            {C::menubar, key(Key::restoreOnQuit), same, boolean},
            {C::menubar, "handoverOnSleep", key(AppPrefs::handoverOnSleepKey), boolean},
            {C::menubar, key(Key::hideOnClickElsewhere), same, boolean},
        };
    }();
    return table;
}

const std::set<std::string>& SettingsDocument::allStoreKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> out;
        for (const auto& rule : rules()) out.insert(rule.storeKey);
        return out;
    }();
    return keys;
}

const std::set<std::string>& SettingsDocument::localOnlyKeys() {
    static const std::set<std::string> keys = [] {
        const std::string_view named[] = {
            Key::hookToken, Key::hookPort, Key::launchAtLogin, Key::remoteHosts, Key::remoteCodexHomes,
            Key::approveFromKeypad, Key::adapterAPIEnabled, Key::allowedExternalAgents,
            Key::allowedExternalFingerprints, Key::emptyKeyURL, Key::agentKeypadThemes, AppPrefs::phonePadEnabledKey,
            AppPrefs::popoverLayoutKey, "vazadar.app.popoverPhoneOrientations", "vazadar.app.popoverPrimaryPhone",
            "vazadar.app.topicPreferences", Key::developerTestInput, AppPrefs::onboardingDoneKey,
            AppPrefs::telemetryDisabledKey, AppPrefs::syncEnabledKey, "vazadar.app.syncDeviceID",
            AppPrefs::syncCategoriesKey, AppPrefs::syncHasJoinedKey, AppPrefs::automaticUpdatesKey,
            AppPrefs::focusTerminalTabKey, AppPrefs::zcodeTaskFocusKey, AppPrefs::awayEnabledKey,
            AppPrefs::awayHoldCeilingSecondsKey, AppPrefs::awayEndOfTurnWaitSecondsKey, AppPrefs::awayEnabledAgentsKey,
            AppPrefs::awayAllowedOnThisMacKey, AppPrefs::desktopMobileTypefaceKey, AppPrefs::keypadTypefaceKey,
        };
        std::set<std::string> out(std::begin(named), std::end(named));
        out.insert(AppPrefs::phonePadPolicyKey());
        return out;
    }();
    return keys;
}

SettingsDocument::SettingsDocument(const Values& values, std::string appVersion, Date exportedAt)
    : exportedAt(CivilTime::of(exportedAt, TimeZone::utc()).internetDateTime()), appVersion(std::move(appVersion)) {
    for (auto category : settingsCategoryAllCases) categories[std::string(toString(category))];
    for (const auto& rule : rules()) {
        auto found = values.find(rule.storeKey);
        if (found == values.end()) continue;
        const JSONValue& value = found->second;
        auto normalized = rule.storeKey == Key::disabledAgents && value.arrayValue() ? rule.normalized(builtInsOnly(value))
                                                                                    : rule.normalized(value);
        if (normalized) categories[std::string(toString(rule.category))][rule.wireKey] = std::move(*normalized);
    }
}

std::expected<std::string, SettingsDocument::ReadError> SettingsDocument::encoded() const {
    JSON groups = JSON::object();
    for (const auto& [name, members] : categories) {
        JSON group = JSON::object();
        for (const auto& [wireKey, value] : members) group[wireKey] = toJSON(value);
        groups[name] = std::move(group);
    }
    JSON root = JSON::object();
    root["schema"] = schema;
    root["exportedAt"] = exportedAt;
    root["appVersion"] = appVersion;
    root["categories"] = std::move(groups);
    auto text = encodeJSONPretty(root);
    // Values accepted by the rules are always finite; anything else cannot be written either.
    if (!text || text->size() > maximumBytes) return std::unexpected(ReadError::tooLarge);
    return std::move(*text);
}

std::expected<SettingsDocument, SettingsDocument::ReadError> SettingsDocument::read(std::string_view bytes) {
    if (bytes.size() > maximumBytes) return std::unexpected(ReadError::tooLarge);
    auto root = JSONValue::decode(bytes);
    if (!root) return std::unexpected(ReadError::malformed);
    const JSONValue* schemaValue = root->member("schema");
    const JSONValue* exportedAtValue = root->member("exportedAt");
    const JSONValue* appVersionValue = root->member("appVersion");
    const JSONValue* categoriesValue = root->member("categories");
    if (!root->objectValue() || !schemaValue || !exportedAtValue || !appVersionValue || !categoriesValue)
        return std::unexpected(ReadError::malformed);
    auto schema = wholeNumber(*schemaValue);
    auto exportedAt = exportedAtValue->stringValue();
    auto appVersion = appVersionValue->stringValue();
    const auto* groups = categoriesValue->objectValue();
    if (!schema || !exportedAt || !appVersion || !groups) return std::unexpected(ReadError::malformed);
    SettingsDocument document;
    size_t count = 0;
    for (const auto& [name, group] : *groups) {
        const auto* members = group.objectValue();
        if (!members) return std::unexpected(ReadError::malformed);
        count += members->size();
        document.categories[name] = std::map<std::string, JSONValue>(members->begin(), members->end());
    }
    if (*schema != schemaVersion) return std::unexpected(ReadError::unsupportedSchema);
    if (!parseInternetDateTime(*exportedAt, FractionalSeconds::refused)) return std::unexpected(ReadError::malformed);
    if (appVersion->empty()) return std::unexpected(ReadError::malformed);
    if (count > maximumValues) return std::unexpected(ReadError::tooLarge);
    document.schema = *schema;
    document.exportedAt = std::string(*exportedAt);
    document.appVersion = std::string(*appVersion);
    return document;
}

SettingsDocument::Validated SettingsDocument::validated(const std::set<SettingsCategory>& chosen) const {
    Validated out;
    if (chosen.empty()) return out;
    for (const auto& rule : rules()) {
        if (!chosen.contains(rule.category)) continue;
        auto group = categories.find(std::string(toString(rule.category)));
        if (group == categories.end()) continue;
        auto member = group->second.find(rule.wireKey);
        if (member == group->second.end()) continue;
        if (auto normalized = rule.normalized(member->second)) out.values[rule.storeKey] = std::move(*normalized);
        else out.rejectedKeys.push_back(rule.wireKey);
    }
    std::sort(out.rejectedKeys.begin(), out.rejectedKeys.end());
    return out;
}

std::string_view description(SettingsDocument::ReadError error) {
    switch (error) {
        case SettingsDocument::ReadError::tooLarge:
            return "This settings file is too large. Export a new file from Vazadar.";
        case SettingsDocument::ReadError::malformed: return "This file is not an Vazadar settings document.";
        case SettingsDocument::ReadError::unsupportedSchema:
            return "This settings file uses a newer format. Update Vazadar to import it.";
    }
    return "This file is not an Vazadar settings document.";
}

}  // namespace vazadar
