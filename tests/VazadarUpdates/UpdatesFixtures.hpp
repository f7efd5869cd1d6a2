#pragma once
// Signed status envelopes for the updater's tests: a key generated per test program, documents
// for the test service host, and the envelope bytes signed with that key.
#include <gtest/gtest.h>

#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Status/BetaStatusCodec.hpp"
#include "VazadarUpdates/Status/BetaStatusDocument.hpp"
#include "VazadarUpdates/Identity/AppInfo.hpp"
#include "VazadarUpdates/Identity/CodeManifest.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

// The service host every updater test runs against (set before anything reads it).
inline constexpr const char* updatesTestHost = "updates.vazadar.test";

inline const Ed25519Key& releaseKey() {
    static const Ed25519Key key = *Ed25519Key::generate();
    return key;
}

inline const Ed25519Key& otherKey() {
    static const Ed25519Key key = *Ed25519Key::generate();
    return key;
}

// 2026-12-18 00:00:00 UTC.
inline constexpr int64_t issuedAtSeconds = 1797552000;

inline Date unixDate(double seconds) { return Date::fromUnix(seconds); }

inline std::string installerURL(const std::string& version) {
    return UpdateChannel::installerURLPrefix() + version + std::string(UpdateChannel::installerSuffix);
}

// A valid document offering `version`.
inline BetaStatusDocument releaseDocument(const std::string& version = "1.4.0", int64_t issuedAt = issuedAtSeconds) {
    BetaStatusDocument d;
    d.version = 1;
    d.channel = "beta";
    d.state = BetaServerState::active;
    d.message = " Faster keys \n";
    d.downloadURL = installerURL(version);
    d.releaseSHA256 = std::string(64, 'a');
    d.releaseSize = 1024;
    d.issuedAt = issuedAt;
    return d;
}

inline std::string signedEnvelope(const BetaStatusDocument& document, const Ed25519Key& key = releaseKey()) {
    auto envelope = BetaStatusCodec::sign(document, key);
    EXPECT_TRUE(envelope.has_value());
    return envelope.value_or("");
}

inline std::string sealedEnvelope(std::string_view payload, const Ed25519Key& key = releaseKey()) {
    auto envelope = BetaStatusCodec::seal(payload, key);
    EXPECT_TRUE(envelope.has_value());
    return envelope.value_or("");
}

// An install tree (bin/, libexec/vazadar/, share/vazadar/, META/app.json) of `version`,
// signed with `key` unless `key` is null.
inline void makeInstallTree(const std::filesystem::path& root, const std::string& version, const Ed25519Key* key = &releaseKey(),
                            const std::string& identifier = "com.vazadar.app") {
    namespace fs = std::filesystem;
    writeFile(root / "bin" / "vazadar", "#!/bin/sh\necho " + version + "\n", fs::perms(0755));
    writeFile(root / "libexec" / "vazadar" / "vazadar-update-helper", "helper " + version, fs::perms(0755));
    writeFile(root / "share" / "vazadar" / "notes.txt", "notes of " + version, fs::perms(0644));
    writeFile(root / std::string(AppInfo::path), *encodeJSON(toJSON(AppInfo{identifier, version, "100"})), fs::perms(0644));
    if (key) {
        EXPECT_TRUE(CodeManifest::sign(root, *key).has_value());
    }
}

}  // namespace vazadar::testing
