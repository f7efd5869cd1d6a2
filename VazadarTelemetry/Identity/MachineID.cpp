#include "VazadarTelemetry/Identity/MachineID.hpp"

#include <algorithm>
#include <array>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/HMACSHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"

#ifndef VAZADAR_MACHINE_ID_KEY
#error "VAZADAR_MACHINE_ID_KEY must name the machine identifier's key"
#endif

namespace vazadar {

namespace {

constexpr std::string_view keyHex = VAZADAR_MACHINE_ID_KEY;
static_assert(keyHex.size() == 64, "the machine identifier's key is 32 bytes");

constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::array<char, 32> keyBytes = [] {
    std::array<char, 32> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(hexDigit(keyHex[2 * i]) * 16 + hexDigit(keyHex[2 * i + 1]));
    return out;
}();

// 32 hex digits, optionally followed by one line break.
std::optional<std::string> formattedMachineID(std::string_view contents) {
    if (contents.size() == 33 && contents.back() == '\n') contents.remove_suffix(1);
    if (contents.size() != 32) return std::nullopt;
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (hexDigit(c) < 0) return std::nullopt;
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        out += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

}  // namespace

std::optional<std::string> MachineID::platformUUID() {
    return platformUUID({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

std::optional<std::string> MachineID::platformUUID(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        if (auto read = readBoundedRegularFile(file, 64)) {
            if (auto id = formattedMachineID(read->bytes)) return id;
        }
    }
    return std::nullopt;
}

std::string MachineID::hash(std::string_view text) {
    const std::string upper = unicode::uppercased(text);
    const auto code = hmacSHA256(std::string_view(keyBytes.data(), keyBytes.size()), upper);
    if (!code) return {};
    std::string encoded = base64Encode(std::string_view(reinterpret_cast<const char*>(code->data()), 16));
    std::replace(encoded.begin(), encoded.end(), '+', '-');
    std::replace(encoded.begin(), encoded.end(), '/', '_');
    std::erase(encoded, '=');
    return encoded;
}

MachineID::Resolved MachineID::resolve(PreferencesStore& defaults, const std::optional<std::string>& platformUUID) {
    if (platformUUID && !platformUUID->empty()) return {hash(*platformUUID), MachineIDSource::hw};
    std::string local = defaults.string(TelemetryDefaultsKey::localID).value_or("");
    if (local.empty()) {
        local = randomUUIDText();
        defaults.set(TelemetryDefaultsKey::localID, JSON(local));
    }
    return {hash(local), MachineIDSource::local};
}

}  // namespace vazadar
