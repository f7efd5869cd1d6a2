#pragma once
// Preferences an administrator forces: a read-only JSON object in a root-owned file.
// An absent file enforces nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class ManagedPreferences {
public:
    // Over AppPaths::managedPreferencesFile().
    ManagedPreferences();
    explicit ManagedPreferences(std::filesystem::path file);

    // The forced value of a key; read from the file on each call.
    std::optional<JSON> value(std::string_view key) const;
    bool isForced(std::string_view key) const;

    // Why the file was ignored on the last read (a whole sentence), empty when it was not.
    std::string lastError() const;

private:
    std::optional<JSON> load() const;

    std::filesystem::path file_;
    mutable std::string lastError_;
};

}  // namespace vazadar
