#include "Vazadar/VazadarApp/Settings/SettingsTransfer.hpp"

#include <algorithm>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

namespace {

using Key = VazadarSettingsKey;

bool holdsNull(const JSONValue& value) {
    if (value.isNull()) return true;
    if (const auto* elements = value.arrayValue())
        return std::any_of(elements->begin(), elements->end(), [](const JSONValue& e) { return holdsNull(e); });
    if (const auto* members = value.objectValue())
        return std::any_of(members->begin(), members->end(), [](const auto& m) { return holdsNull(m.second); });
    return false;
}

bool isBuiltIn(std::string_view kind) {
    const auto& builtIns = AgentKind::builtIns();
    return std::any_of(builtIns.begin(), builtIns.end(), [&](const AgentKind& k) { return k.rawValue == kind; });
}

// The document decides which built-in agents are off; outside agents switched off here stay off.
JSONValue mergedDisabledAgents(const PreferencesStore& defaults, const JSONValue& incoming) {
    std::set<std::string> merged;
    for (auto& kind : defaults.stringArray(Key::disabledAgents).value_or(std::vector<std::string>{}))
        if (!isBuiltIn(kind)) merged.insert(std::move(kind));
    if (const auto* elements = incoming.arrayValue())
        for (const auto& element : *elements)
            if (auto text = element.stringValue()) merged.emplace(*text);
    JSONValue::Array out;
    for (const auto& kind : merged) out.emplace_back(kind);
    return JSONValue(std::move(out));
}

}  // namespace

SettingsDocument::Values SettingsTransfer::defaultSyncValues() {
    // The two dictionaries share no key; the registered settings win if they ever do.
    JSON defaults = AppPrefs::defaultValues();
    const JSON registered = Key::Default::registrationDictionary();
    for (const auto& [key, value] : registered.items()) defaults[key] = value;
    SettingsDocument::Values values;
    for (const auto& [key, value] : defaults.items())
        if (auto converted = JSONValue::fromJSON(value)) values.emplace(key, std::move(*converted));
    SettingsDocument document(values, "sync", Date::now());
    return document.validated({settingsCategoryAllCases.begin(), settingsCategoryAllCases.end()}).values;
}

std::optional<JSONValue> storedSettingsValue(const PreferencesStore& defaults, std::string_view key) {
    auto object = defaults.object(key);
    if (!object) return std::nullopt;
    auto value = JSONValue::fromJSON(*object);
    if (!value) return std::nullopt;
    return std::move(*value);
}

SettingsDocument captureSettingsSnapshot(const PreferencesStore& defaults, std::string version, Date now) {
    SettingsDocument::Values values;
    for (const auto& key : SettingsDocument::allStoreKeys())
        if (auto value = storedSettingsValue(defaults, key)) values.emplace(key, std::move(*value));
    return SettingsDocument(values, std::move(version), now);
}

SettingsDocument::Validated settingsChanges(const SettingsDocument& document, const std::set<SettingsCategory>& categories,
                                            const PreferencesStore& defaults) {
    auto validated = document.validated(categories);
    SettingsDocument::Validated changes;
    changes.rejectedKeys = std::move(validated.rejectedKeys);
    for (auto& [key, value] : validated.values) {
        JSONValue wanted = key == Key::disabledAgents ? mergedDisabledAgents(defaults, value) : std::move(value);
        if (auto stored = storedSettingsValue(defaults, key); stored && *stored == wanted) continue;
        changes.values.emplace(key, std::move(wanted));
    }
    return changes;
}

std::expected<SettingsTransfer::Result, std::string> applySettingsValues(const SettingsDocument& document,
                                                                         const std::set<SettingsCategory>& categories,
                                                                         PreferencesStore& defaults) {
    SettingsTransfer::Result result;
    result.backup = captureSettingsSnapshot(defaults, document.appVersion, Date::now());
    auto changes = settingsChanges(document, categories, defaults);
    std::map<std::string, JSON> writes;
    for (const auto& [key, value] : changes.values) {
        result.changedKeys.push_back(key);
        if (key == Key::keypadTheme) {
            // A character theme chosen here is never replaced; a legacy name gets its current one.
            auto stored = defaults.string(key);
            auto theme = stored ? keypadThemeFromStoredValue(*stored) : std::nullopt;
            if (theme && isCharacter(*theme)) {
                if (*stored != toString(*theme)) writes.emplace(key, JSON(std::string(toString(*theme))));
                continue;
            }
        }
        if (auto stored = settingsPropertyListValue(value)) writes.emplace(key, std::move(*stored));
    }
    if (auto written = defaults.setValues(writes); !written) return std::unexpected(written.error());
    result.rejectedKeys = std::move(changes.rejectedKeys);
    result.categories = categories;
    return result;
}

std::optional<JSON> settingsPropertyListValue(const JSONValue& value) {
    if (holdsNull(value)) return std::nullopt;
    return toJSON(value);
}

}  // namespace vazadar
