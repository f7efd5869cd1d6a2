#pragma once
// What an older phone pad kept in the keychain under its own service.
#include <string_view>

namespace vazadar::PadLegacyStore {

inline constexpr std::string_view legacyService = "com.vazadar.phonepad.authorizations.v1";

// Deletes the service's items; true when they are gone or none existed. No version of the
// phone pad ever stored items here, so there is nothing to delete.
bool purge(std::string_view service);

}  // namespace vazadar::PadLegacyStore
