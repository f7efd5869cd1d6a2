#pragma once
// The release self-check's preference store: the in-memory form of PreferencesStore (it writes
// nothing), read with the loose conversions of the platform defaults: numbers from text and
// text from numbers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

class SelfCheckDefaults {
public:
    SelfCheckDefaults();

    // The store handed to the controller.
    const std::shared_ptr<PreferencesStore>& store() const { return store_; }

    // The set value, else the registered one, else nothing.
    std::optional<JSON> object(std::string_view key) const;
    // Setting nothing removes the key, which brings back its registered default.
    void set(std::string_view key, std::optional<JSON> value);
    void remove(std::string_view key) { set(key, std::nullopt); }
    // A key already registered takes the new value.
    void registerDefaults(const JSON& dictionary) { store_->registerDefaults(dictionary); }

    // A number as it is, else text read as a number ("YES" is true, "0" false), else false or 0.
    bool boolean(std::string_view key) const;
    int64_t integer(std::string_view key) const;
    double number(std::string_view key) const;
    // Text as it is, else a number's text form, else nothing.
    std::optional<std::string> string(std::string_view key) const;

    // The leading number of a text, the way the platform's string conversions read it.
    static bool booleanOfText(std::string_view text);
    static int64_t integerOfText(std::string_view text);
    static double numberOfText(std::string_view text);

private:
    std::shared_ptr<PreferencesStore> store_;
};

}  // namespace vazadar
