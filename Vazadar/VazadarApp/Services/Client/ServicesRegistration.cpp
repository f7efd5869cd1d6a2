#include "Vazadar/VazadarApp/Services/Client/ServicesRegistration.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr size_t registrationFileLimit = 64 * 1024;

std::optional<JSONValue> readObject(const fs::path& path) {
    auto file = readBoundedRegularFile(path, registrationFileLimit);
    if (!file) return std::nullopt;
    auto value = JSONValue::decode(file->bytes);
    if (!value || !value->objectValue()) return std::nullopt;
    return std::move(*value);
}

}  // namespace

std::optional<ServicesRegistration> ServicesRegistration::load(const fs::path& path) {
    auto object = readObject(path);
    if (!object) return std::nullopt;
    const JSONValue* id = object->member("id");
    const JSONValue* secret = object->member("secret");
    if (!id || !id->stringValue() || !secret || !secret->stringValue()) return std::nullopt;
    const JSONValue* revoked = object->member("revoked");
    if (revoked && revoked->boolValue() == true) return std::nullopt;
    return ServicesRegistration{std::string(*id->stringValue()), std::string(*secret->stringValue())};
}

std::optional<ServicesRegistration> ServicesRegistration::native(const fs::path& registrationsFolder) {
    std::error_code error;
    fs::directory_iterator entries(registrationsFolder, error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (!name.starts_with("reg_") || !name.ends_with(".json")) continue;
        const fs::path path = registrationsFolder / name;
        auto object = readObject(path);
        if (!object) continue;
        const JSONValue* modules = object->member("modules");
        const auto* list = modules ? modules->arrayValue() : nullptr;
        if (!list || list->size() != 1 || (*list)[0].stringValue() != "native") continue;
        if (auto found = load(path)) return found;
    }
    return std::nullopt;
}

}  // namespace vazadar
