#include <gtest/gtest.h>

#include <string>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarTelemetry/Identity/MachineID.hpp"
#include "VazadarTelemetry/Store/TelemetryDefaultsKey.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using vazadar::testing::TempFolder;
using vazadar::testing::writeFile;

namespace {

// HMAC-SHA256 of `text` under the build's key, computed by the openssl tool, as raw bytes.
std::string opensslHMAC(const std::string& text) {
    ProcessRunRequest request;
    request.executable = "/usr/bin/openssl";
    request.arguments = {"dgst", "-sha256", "-mac", "HMAC", "-macopt", std::string("hexkey:") + VAZADAR_MACHINE_ID_KEY};
    request.input = text;
    auto output = ProcessRunner::runBlocking(request);
    if (!output || output->status != 0) return {};
    // "HMAC-SHA2-256(stdin)= <hex>"
    const std::string hex = output->stdout.substr(output->stdout.rfind(' ') + 1, 64);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string urlSafeFirst16(const std::string& mac) {
    std::string text = base64Encode(mac.substr(0, 16));
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text.substr(0, text.find('='));
}

}  // namespace

TEST(MachineID, HashIsTheKeyedMACOfTheUpperCasedText) {
    for (const std::string uuid : {"3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4", "00000000-0000-0000-0000-000000000000"}) {
        const std::string mac = opensslHMAC(uuid);
        ASSERT_EQ(mac.size(), 32u) << "openssl dgst did not run";
        const std::string id = MachineID::hash(uuid);
        EXPECT_EQ(id, urlSafeFirst16(mac));
        EXPECT_EQ(id.size(), 22u);
        EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    }
    EXPECT_EQ(MachineID::hash("3d1219c7-c4c5-404a-aa1f-6d2a48adfda4"), MachineID::hash("3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4"));
    EXPECT_NE(MachineID::hash("3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4"), MachineID::hash("3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA5"));
}

TEST(MachineID, PlatformUUIDReadsTheFirstWellFormedMachineIDFile) {
    TempFolder folder;
    const auto good = folder / "machine-id";
    const auto second = folder / "dbus-machine-id";
    const auto missing = folder / "missing";
    writeFile(good, "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    writeFile(second, "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(MachineID::platformUUID({good, second}), "3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4");
    EXPECT_EQ(MachineID::platformUUID({missing, second}), "01234567-89AB-CDEF-0123-456789ABCDEF");

    // Empty (a container's placeholder), uninitialised, short, long or not hex: none.
    for (const std::string bad : {"", "\n", "uninitialized\n", "3d1219c7c4c5404aaa1f6d2a48adfda\n", "3d1219c7c4c5404aaa1f6d2a48adfda44\n",
                                  "3d1219c7c4c5404aaa1f6d2a48adfdaz\n", "3d1219c7-c4c5-404a-aa1f-6d2a48adfda4\n",
                                  "3d1219c7c4c5404aaa1f6d2a48adfda4\n\n"}) {
        writeFile(good, bad);
        EXPECT_EQ(MachineID::platformUUID({good}), std::nullopt) << bad;
    }
    EXPECT_EQ(MachineID::platformUUID({missing}), std::nullopt);
    EXPECT_EQ(MachineID::platformUUID({folder.path()}), std::nullopt);  // a folder is no id
}

TEST(MachineID, ResolveUsesThePlatformIDElseALocalIDCreatedOnceAndKept) {
    TempFolder folder;
    const auto file = folder / "preferences.json";
    MachineID::Resolved first;
    {
        PreferencesStore defaults(file);
        const auto hw = MachineID::resolve(defaults, "3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4");
        EXPECT_EQ(hw, (MachineID::Resolved{MachineID::hash("3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4"), MachineIDSource::hw}));
        EXPECT_FALSE(defaults.hasStoredValue(TelemetryDefaultsKey::localID));

        // An empty platform id counts as none; so does an empty stored local id.
        defaults.set(TelemetryDefaultsKey::localID, JSON(""));
        first = MachineID::resolve(defaults, std::string());
        EXPECT_EQ(first.source, MachineIDSource::local);
        const auto stored = defaults.string(TelemetryDefaultsKey::localID);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->size(), 36u);
        EXPECT_EQ(stored->find_first_not_of("0123456789ABCDEF-"), std::string::npos);
        EXPECT_EQ(first.id, MachineID::hash(*stored));
        EXPECT_EQ(MachineID::resolve(defaults, std::nullopt), first);
    }
    // The local id survives in the preferences file.
    PreferencesStore reopened(file);
    const auto again = MachineID::resolve(reopened, std::nullopt);
    EXPECT_EQ(again, first);
    PreferencesStore other(folder / "other.json");
    EXPECT_NE(MachineID::resolve(other, std::nullopt).id, again.id);
}
