#pragma once
// The registration the application presents in its hello to the services helper.
#include <filesystem>
#include <optional>
#include <string>

namespace vazadar {

struct ServicesRegistration {
    std::string id;
    std::string secret;

    // The first registration file ("reg_*.json", in name order) whose modules are exactly
    // ["native"] and that is not revoked; nothing when the folder cannot be listed.
    static std::optional<ServicesRegistration> native(const std::filesystem::path& registrationsFolder);
    // One registration file: a text "id" and "secret", not revoked.
    static std::optional<ServicesRegistration> load(const std::filesystem::path& path);

    bool operator==(const ServicesRegistration&) const = default;
};

}  // namespace vazadar
