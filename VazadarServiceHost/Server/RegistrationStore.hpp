#pragma once
// The registration files of the services socket: one owner-only JSON file per registration,
// "<id>.json" in a private folder, which the helper writes and its clients read.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarServiceHost/Server/Registration.hpp"

namespace vazadar {

class RegistrationStore {
public:
    // The application's module; a registration of exactly this one module is the application's.
    static constexpr std::string_view nativeModule = "native";
    // Registration files are a few hundred bytes; anything far larger is not one.
    static constexpr size_t maxFileBytes = 65536;

    struct StoreError {
        enum class Kind { invalidDirectory, writeFailed };
        Kind kind = Kind::writeFailed;
        std::string message;

        // "registration directory: ..." or "cannot write registration: ...".
        std::string description() const;
        bool operator==(const StoreError&) const = default;
    };

    // Creates the folder 0700 (or tightens an existing one of ours to 0700); refuses a link,
    // a file or another user's folder.
    static std::expected<RegistrationStore, StoreError> open(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }

    // A new registration with a fresh identifier ("reg_" and 16 URL-safe characters) and a
    // secret of 43; its file appears whole or not at all and never replaces another.
    std::expected<Registration, StoreError> create(const std::vector<std::string>& modules) const;
    // Rewrites (or writes) a registration's file atomically.
    std::expected<void, StoreError> write(const std::string& id, const std::string& secret,
                                          const std::vector<std::string>& modules, bool revoked) const;
    // The registration, or nothing when the identifier is invalid or its file is missing, a
    // link, another user's, unreadable or malformed.
    std::optional<Registration> lookup(std::string_view id) const;
    // Marks a known registration revoked; an unknown one is left alone.
    std::expected<void, StoreError> revoke(std::string_view id) const;
    // The first registration in name order whose modules are exactly the native module and
    // that is not revoked; a new one when none is.
    std::expected<Registration, StoreError> nativeRegistration() const;

    // 1 to 64 characters of a-z, A-Z, 0-9, "-" and "_".
    static bool isValidID(std::string_view id);

private:
    explicit RegistrationStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

    std::filesystem::path directory_;
};

}  // namespace vazadar
