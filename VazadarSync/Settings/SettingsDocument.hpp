#pragma once
// The settings document: the form in which settings move to another computer, as a file the
// user exports and imports and as the values sync compares. Its rule table alone decides which
// settings travel, under which category and document key, and which values they accept.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Settings/SettingsCategory.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct SettingsDocument {
    // Store key (the preferences key) to value.
    using Values = std::map<std::string, JSONValue>;
    // Category name to (document key to value); names this version does not know are kept.
    using Categories = std::map<std::string, std::map<std::string, JSONValue>>;

    static constexpr size_t maximumBytes = 16384;
    static constexpr size_t maximumValues = 64;
    static constexpr int64_t schemaVersion = 1;

    enum class ReadError { tooLarge, malformed, unsupportedSchema };

    // What a rule accepts, and how an accepted value is normalised.
    struct RuleKind {
        enum class Case { number, integer, choice, boolean, theme, hues, builtIns, stateColours };
        Case kind = Case::boolean;
        double minimum = 0, maximum = 0;                  // number
        int64_t integerMinimum = 0, integerMaximum = 0;  // integer
        std::set<std::string> choices;                   // choice

        static RuleKind number(double minimum, double maximum);
        static RuleKind integer(int64_t minimum, int64_t maximum);
        static RuleKind choice(std::set<std::string> choices);
        static RuleKind of(Case kind);

        bool operator==(const RuleKind&) const = default;
    };

    struct Rule {
        SettingsCategory category = SettingsCategory::look;
        std::string wireKey;
        std::string storeKey;
        RuleKind kind;

        // The store key is the wire key when none is given.
        Rule(SettingsCategory category, std::string wireKey, std::optional<std::string> storeKey, RuleKind kind);

        // The value in the form this rule accepts, or nothing when the rule refuses it.
        std::optional<JSONValue> normalized(const JSONValue& value) const;

        bool operator==(const Rule&) const = default;
    };

    struct Validated {
        Values values;                          // accepted values by store key
        std::vector<std::string> rejectedKeys;  // wire keys of refused values, ascending

        bool operator==(const Validated&) const = default;
    };

    int64_t schema = schemaVersion;
    std::string exportedAt;
    std::string appVersion;
    Categories categories;

    SettingsDocument() = default;
    // From current settings values (any keys; only rule store keys are used). Refused values are
    // left out; every category is present, empty ones included.
    SettingsDocument(const Values& values, std::string appVersion, Date exportedAt);

    // Pretty-printed JSON with sorted member names and "/" unescaped; tooLarge past maximumBytes.
    std::expected<std::string, ReadError> encoded() const;
    static std::expected<SettingsDocument, ReadError> read(std::string_view bytes);
    // The accepted values of the chosen categories and the refused wire keys.
    Validated validated(const std::set<SettingsCategory>& categories) const;

    // The 29 rules, in the order values are processed.
    static const std::vector<Rule>& rules();
    static const std::set<std::string>& allStoreKeys();
    // Settings that never travel; no rule names one of them.
    static const std::set<std::string>& localOnlyKeys();
    static const std::set<std::string>& pressActionChoices();
    static const std::set<std::string>& holdActionChoices();

    bool operator==(const SettingsDocument&) const = default;
};

// The sentence shown to the user.
std::string_view description(SettingsDocument::ReadError error);

}  // namespace vazadar
