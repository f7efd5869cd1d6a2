#include "VazadarServiceHost/Server/ServiceHandshake.hpp"

#include <algorithm>

#include "VazadarPlatform/Crypto/ConstantTimeCompare.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"

namespace vazadar {

namespace {

std::unexpected<ServiceHandshake::Refusal> refuse(std::string code, std::string message) {
    return std::unexpected(ServiceHandshake::Refusal{std::move(code), std::move(message)});
}

std::unexpected<ServiceHandshake::Refusal> refused() { return refuse("auth_failed", "handshake refused"); }

// A JSON number with an integral value, exactly representable.
std::optional<int64_t> integerOf(const JSONValue* value) {
    if (!value) return std::nullopt;
    auto number = value->numberValue();
    auto integer = value->intValue();
    if (!number || !integer || static_cast<double>(*integer) != *number) return std::nullopt;
    return integer;
}

}  // namespace

std::expected<ServiceHandshake::Accepted, ServiceHandshake::Refusal> ServiceHandshake::check(std::string_view line,
                                                                                              const Rules& rules, int fd) {
    auto hello = JSONValue::decode(line);
    if (!hello || !hello->objectValue()) return refuse("auth_failed", "malformed hello");
    auto text = [&](const char* name) -> std::optional<std::string_view> {
        const JSONValue* member = hello->member(name);
        return member ? member->stringValue() : std::nullopt;
    };
    auto type = text("type");
    auto registrationID = text("registration");
    auto secret = text("secret");
    auto productVersion = text("productVersion");
    auto protocol = integerOf(hello->member("protocol"));
    if (type != "hello" || !registrationID || !secret || !productVersion || !protocol)
        return refuse("auth_failed", "malformed hello");
    std::optional<std::string> module;
    if (auto named = text("module")) module = std::string(*named);

    if (*protocol != rules.protocolVersion) return refuse("protocol_mismatch", "handshake refused");
    if (*productVersion != rules.productVersion) return refuse("version_mismatch", "handshake refused");
    if (!rules.registrations) return refused();
    auto registration = rules.registrations->lookup(*registrationID);
    if (!registration || registration->revoked) return refused();
    if (!constantTimeEqualAnyLength(*secret, registration->secret)) return refused();

    const auto& modules = registration->modules;
    if (module) {
        if (*module == RegistrationStore::nativeModule || std::find(modules.begin(), modules.end(), *module) == modules.end())
            return refused();
    } else if (modules.size() == 1 && modules.front() == RegistrationStore::nativeModule && rules.nativePeerCheck) {
        if (!rules.nativePeerCheck(fd)) return refused();
    }
    return Accepted{registration->id, modules, std::move(module)};
}

}  // namespace vazadar
