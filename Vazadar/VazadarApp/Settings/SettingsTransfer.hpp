#pragma once
// Moves settings between the preferences and a settings document: the snapshot of the settings
// that travel, the changes a document would make here, and applying them after taking a
// restore point. Values travel by store key.
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSync/Settings/SettingsDocument.hpp"

namespace vazadar {

class PreferencesStore;

struct SettingsTransfer {
    SettingsTransfer() = delete;

    // The outcome of applying a document; applying `backup` for `categories` undoes it.
    struct Result {
        std::vector<std::string> changedKeys;   // store keys, ascending
        std::vector<std::string> rejectedKeys;  // wire keys, ascending
        SettingsDocument backup;                // every travelling setting just before the writes
        std::set<SettingsCategory> categories;

        bool operator==(const Result&) const = default;
    };

    // The registered default of every rule's setting, normalised, by store key.
    static SettingsDocument::Values defaultSyncValues();
};

// The value under `key` (the registered default when nothing is stored) as a JSON value;
// nothing when the key holds nothing or a value without a JSON form.
std::optional<JSONValue> storedSettingsValue(const PreferencesStore& defaults, std::string_view key);

// The travelling settings as a document stamped with `version` and `now`.
SettingsDocument captureSettingsSnapshot(const PreferencesStore& defaults, std::string version, Date now);

// The values of the chosen categories that would change the stored settings, and the refused
// wire keys. Switched-off outside agents stay switched off. Writes nothing.
SettingsDocument::Validated settingsChanges(const SettingsDocument& document, const std::set<SettingsCategory>& categories,
                                            const PreferencesStore& defaults);

// Takes the restore point, then writes the changes in one replace of the preferences. A
// character keypad theme chosen here is kept (only a legacy name is rewritten). When the
// preferences cannot be written nothing changes and the error is the store's sentence.
std::expected<SettingsTransfer::Result, std::string> applySettingsValues(const SettingsDocument& document,
                                                                         const std::set<SettingsCategory>& categories,
                                                                         PreferencesStore& defaults);

// The stored form of an accepted value: numbers as doubles; nothing for a value holding null.
std::optional<JSON> settingsPropertyListValue(const JSONValue& value);

}  // namespace vazadar
