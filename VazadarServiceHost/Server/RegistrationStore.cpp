#include "VazadarServiceHost/Server/RegistrationStore.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarServiceHost/Crypto/CryptoHost.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr int createAttempts = 10;
constexpr int64_t idRandomBytes = 12;
constexpr int64_t secretRandomBytes = 32;

std::unexpected<RegistrationStore::StoreError> writeFailed(std::string message) {
    return std::unexpected(RegistrationStore::StoreError{RegistrationStore::StoreError::Kind::writeFailed, std::move(message)});
}

std::string fileName(std::string_view id) { return std::string(id) + ".json"; }

// The file's five members; "v" is always 1.
EncodeResult<std::string> encodeRegistration(const std::string& id, const std::string& secret,
                                             const std::vector<std::string>& modules, bool revoked) {
    JSONValue::Array moduleValues(modules.begin(), modules.end());
    JSONValue::Object members{{"v", JSONValue(1)},
                              {"id", JSONValue(id)},
                              {"secret", JSONValue(secret)},
                              {"modules", JSONValue(std::move(moduleValues))},
                              {"revoked", JSONValue(revoked)}};
    return JSONValue(std::move(members)).sortedJSONData();
}

// Writes `bytes` as `<id>.json` through a temporary file; without `replace`, an existing file
// of that name makes it fail.
std::expected<void, RegistrationStore::StoreError> writeFile(const fs::path& directory, const std::string& id,
                                                             const std::string& bytes, bool replace) {
    auto folder = openFolder(directory, false);
    if (!folder) return writeFailed("cannot create a temporary file in " + directory.string() + ": " + std::strerror(folder.error()));
    auto written = writeFileAtomicallyAt(folder->get(), fileName(id), bytes, {.mode = 0600, .replaceExisting = replace});
    if (written) return {};
    const AtomicWriteError& error = written.error();
    if (error.creatingTemporary()) return writeFailed("cannot create " + (directory / error.temporaryName).string());
    if (error.step == AtomicWriteError::Step::rename) return writeFailed("rename " + id + ": " + std::strerror(error.errnoValue));
    return writeFailed("cannot write " + (directory / error.temporaryName).string() + ": " +
                       (error.errnoValue ? std::strerror(error.errnoValue) : "no progress"));
}

}  // namespace

std::string RegistrationStore::StoreError::description() const {
    switch (kind) {
    case Kind::invalidDirectory: return "registration directory: " + message;
    case Kind::writeFailed: return "cannot write registration: " + message;
    }
    return message;
}

std::expected<RegistrationStore, RegistrationStore::StoreError> RegistrationStore::open(fs::path directory) {
    if (auto prepared = preparePrivateFolder(directory); !prepared)
        return std::unexpected(StoreError{StoreError::Kind::invalidDirectory, prepared.error()});
    return RegistrationStore(std::move(directory));
}

bool RegistrationStore::isValidID(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::expected<Registration, RegistrationStore::StoreError> RegistrationStore::create(const std::vector<std::string>& modules) const {
    if (modules.empty() || std::any_of(modules.begin(), modules.end(), [](const std::string& m) { return m.empty(); }))
        return writeFailed("a registration needs at least one non-empty module");
    const CryptoHost crypto;
    for (int attempt = 0; attempt < createAttempts; ++attempt) {
        Registration registration{"reg_" + crypto.randomIdB64url(idRandomBytes), crypto.randomIdB64url(secretRandomBytes), modules,
                                  false};
        auto bytes = encodeRegistration(registration.id, registration.secret, modules, false);
        if (!bytes) return writeFailed(bytes.error().description);
        if (writeFile(directory_, registration.id, *bytes, false)) return registration;
    }
    return writeFailed("no free registration id");
}

std::expected<void, RegistrationStore::StoreError> RegistrationStore::write(const std::string& id, const std::string& secret,
                                                                            const std::vector<std::string>& modules,
                                                                            bool revoked) const {
    if (!isValidID(id) || secret.empty()) return writeFailed("invalid registration id or secret");
    auto bytes = encodeRegistration(id, secret, modules, revoked);
    if (!bytes) return writeFailed(bytes.error().description);
    return writeFile(directory_, id, *bytes, true);
}

std::optional<Registration> RegistrationStore::lookup(std::string_view id) const {
    if (!isValidID(id)) return std::nullopt;
    auto bytes = readRegularFile(directory_ / fileName(id), {.maxBytes = maxFileBytes, .requireOwner = true});
    if (!bytes) return std::nullopt;
    auto value = JSONValue::decode(*bytes);
    if (!value || !value->objectValue()) return std::nullopt;
    const JSONValue* storedID = value->member("id");
    const JSONValue* secret = value->member("secret");
    const JSONValue* modules = value->member("modules");
    if (!storedID || storedID->stringValue() != id) return std::nullopt;
    if (!secret || !secret->stringValue()) return std::nullopt;
    if (!modules || !modules->arrayValue()) return std::nullopt;
    Registration registration{std::string(id), std::string(*secret->stringValue()), {}, false};
    for (const JSONValue& module : *modules->arrayValue()) {
        auto name = module.stringValue();
        if (!name) return std::nullopt;
        registration.modules.emplace_back(*name);
    }
    if (const JSONValue* revoked = value->member("revoked")) registration.revoked = revoked->boolValue().value_or(false);
    return registration;
}

std::expected<void, RegistrationStore::StoreError> RegistrationStore::revoke(std::string_view id) const {
    auto registration = lookup(id);
    if (!registration) return {};
    return write(registration->id, registration->secret, registration->modules, true);
}

std::expected<Registration, RegistrationStore::StoreError> RegistrationStore::nativeRegistration() const {
    std::vector<std::string> names = directoryEntryNames(directory_);
    std::sort(names.begin(), names.end());
    const std::vector<std::string> nativeOnly{std::string(nativeModule)};
    for (const std::string& name : names) {
        if (name.starts_with('.') || !name.ends_with(".json")) continue;
        auto registration = lookup(std::string_view(name).substr(0, name.size() - 5));
        if (registration && !registration->revoked && registration->modules == nativeOnly) return *registration;
    }
    return create(nativeOnly);
}

}  // namespace vazadar
