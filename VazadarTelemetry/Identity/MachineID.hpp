#pragma once
// This computer's stable, anonymous identifier: 22 URL-safe base64 characters of a keyed
// hash of the system's machine id or, without one, of a random id kept in the user defaults.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarTelemetry/Identity/MachineIDSource.hpp"

namespace vazadar {

class PreferencesStore;

class MachineID {
public:
    struct Resolved {
        std::string id;
        MachineIDSource source = MachineIDSource::local;
        bool operator==(const Resolved&) const = default;
    };

    // The system's machine id from /etc/machine-id, else /var/lib/dbus/machine-id, written
    // as an upper-case 8-4-4-4-12 UUID; nothing when missing, empty or malformed. Never hand
    // it to anyone: only its hash leaves this module.
    static std::optional<std::string> platformUUID();
    // The same from the first of `files` that holds a well-formed id.
    static std::optional<std::string> platformUUID(const std::vector<std::filesystem::path>& files);

    // HMAC-SHA256 of the upper-cased text under the build's key; the first 16 bytes as
    // URL-safe base64 without padding.
    static std::string hash(std::string_view text);

    // The hash of the platform id ("hw") when given and not empty, else of the local id kept
    // under the local-id key ("local"), which is created once when missing or empty.
    static Resolved resolve(PreferencesStore& defaults, const std::optional<std::string>& platformUUID);
};

}  // namespace vazadar
