#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VazadarPhonePad/Relay/InMemoryRelayKeyStorage.hpp"
#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Relay/RelayDeviceKeys.hpp"
#include "VazadarPhonePad/Relay/RelayEphemeralKey.hpp"
#include "VazadarPhonePad/Relay/RelayKeychainStorage.hpp"
#include "VazadarPhonePad/Relay/RelayPendingEphemerals.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {

// Records what reaches the storage it wraps.
class RecordingStorage : public RelayKeyStorage {
public:
    std::expected<std::optional<SecretBytes>, RelayCoreError> load(std::string_view name) override {
        calls.push_back("load " + std::string(name));
        return inner.load(name);
    }
    std::expected<void, RelayCoreError> store(std::string_view name, std::string_view bytes) override {
        calls.push_back("store " + std::string(name) + " " + std::to_string(bytes.size()));
        if (failStoreOf == name) return std::unexpected(RelayCoreError::keychainError(-1));
        return inner.store(name, bytes);
    }
    std::expected<void, RelayCoreError> deleteItem(std::string_view name) override { return inner.deleteItem(name); }

    InMemoryRelayKeyStorage inner;
    std::vector<std::string> calls;
    std::string failStoreOf;
};

template <class T>
std::string text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string raw(std::string_view name, RelayKeyStorage& storage) {
    auto item = storage.load(name);
    return item && *item ? std::string((*item)->view()) : std::string();
}

}  // namespace

TEST(RelayDeviceKeysTest, CreatedOnceThenLoaded) {
    RecordingStorage storage;
    auto keys = RelayDeviceKeys::loadOrCreate(storage);
    ASSERT_TRUE(keys) << keys.error();
    EXPECT_EQ(storage.calls, (std::vector<std::string>{"load mx.x25519.priv", "store mx.x25519.priv 32", "load mac_ed.ed25519.priv",
                                                       "store mac_ed.ed25519.priv 32"}));
    storage.calls.clear();
    auto again = RelayDeviceKeys::loadOrCreate(storage);
    ASSERT_TRUE(again);
    EXPECT_EQ(storage.calls, (std::vector<std::string>{"load mx.x25519.priv", "load mac_ed.ed25519.priv"}));
    EXPECT_EQ(again->mx.publicKeyRaw(), keys->mx.publicKeyRaw());
    EXPECT_EQ(again->macEd.publicKeyRaw(), keys->macEd.publicKeyRaw());
    EXPECT_EQ(raw("mx.x25519.priv", storage), std::string(keys->mx.rawRepresentation()->view()));

    // generate replaces both without reading.
    storage.calls.clear();
    auto fresh = RelayDeviceKeys::generate(storage);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(storage.calls, (std::vector<std::string>{"store mx.x25519.priv 32", "store mac_ed.ed25519.priv 32"}));
    EXPECT_NE(fresh->mx.publicKeyRaw(), keys->mx.publicKeyRaw());
    EXPECT_EQ(RelayDeviceKeys::loadOrCreate(storage)->macEd.publicKeyRaw(), fresh->macEd.publicKeyRaw());
}

TEST(RelayDeviceKeysTest, FailuresNeverMintOverStoredKeys) {
    InMemoryRelayKeyStorage storage;
    ASSERT_TRUE(storage.store("mx.x25519.priv", std::string(31, 'k')));
    EXPECT_EQ(RelayDeviceKeys::loadOrCreate(storage).error(), RelayCoreError::invalidKeyLength());
    EXPECT_EQ(raw("mx.x25519.priv", storage), std::string(31, 'k'));
    EXPECT_FALSE(*storage.load("mac_ed.ed25519.priv"));

    // A failure on the signing key keeps the new agreement key, and the next call loads it.
    RecordingStorage failing;
    failing.failStoreOf = "mac_ed.ed25519.priv";
    EXPECT_EQ(RelayDeviceKeys::loadOrCreate(failing).error(), RelayCoreError::keychainError(-1));
    const std::string mx = raw("mx.x25519.priv", failing);
    ASSERT_EQ(mx.size(), 32u);
    failing.failStoreOf.clear();
    auto keys = RelayDeviceKeys::loadOrCreate(failing);
    ASSERT_TRUE(keys);
    EXPECT_EQ(std::string(keys->mx.rawRepresentation()->view()), mx);
}

TEST(RelayKeychainStorageTest, KeysPersistInOwnerOnlyFiles) {
    vazadar::testing::TempHome home;
    const fs::path folder = RelayKeychainStorage::folder(RelayKeychainStorage::defaultService);
    EXPECT_EQ(folder, home.root() / "data/Vazadar/Keychain/com.vazadar.app.relay");

    auto storage = RelayKeychainStorage::applicationStorage();
    auto* keychain = dynamic_cast<RelayKeychainStorage*>(storage.get());
    ASSERT_TRUE(keychain);
    EXPECT_EQ(keychain->service(), RelayKeychainStorage::defaultService);
    EXPECT_FALSE(keychain->accessGroup());
    auto supplied = std::make_shared<InMemoryRelayKeyStorage>();
    EXPECT_EQ(RelayKeychainStorage::applicationStorage(supplied), supplied);

    auto keys = RelayDeviceKeys::loadOrCreate(*storage);
    ASSERT_TRUE(keys) << keys.error();
    EXPECT_EQ(vazadar::testing::permissionsOf(folder), 0700u);
    for (const char* name : {"mx.x25519.priv.json", "mac_ed.ed25519.priv.json"}) EXPECT_EQ(vazadar::testing::permissionsOf(folder / name), 0600u);

    // A new storage object, as in the next run, finds the same keys.
    RelayKeychainStorage next{std::string(RelayKeychainStorage::defaultService)};
    auto loaded = RelayDeviceKeys::loadOrCreate(next);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->mx.publicKeyRaw(), keys->mx.publicKeyRaw());
    EXPECT_EQ(loaded->macEd.publicKeyRaw(), keys->macEd.publicKeyRaw());

    // Store replaces, delete forgets, and a missing item is nothing stored.
    ASSERT_TRUE(next.store("other", "one"));
    ASSERT_TRUE(next.store("other", "two"));
    EXPECT_EQ(raw("other", next), "two");
    ASSERT_TRUE(next.deleteItem("other"));
    ASSERT_TRUE(next.deleteItem("other"));
    EXPECT_FALSE(*next.load("other"));
    EXPECT_EQ(next.load("../escape").error(), RelayCoreError::keychainError(RelayKeychainStorage::statusInvalidName));
    EXPECT_EQ(RelayKeychainStorage("../elsewhere").load("mx.x25519.priv").error(),
              RelayCoreError::keychainError(RelayKeychainStorage::statusInvalidName));
}

TEST(RelayKeychainStorageTest, DamagedKeyFilesAreErrorsNotMissingKeys) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> damage;
        RelayCoreError error;
    };
    const Row rows[] = {
        {"replaced by a folder", [](const fs::path& file) { fs::remove(file), fs::create_directory(file); },
         RelayCoreError::keychainError(RelayKeychainStorage::statusInsecure)},
        {"replaced by a link", [](const fs::path& file) {
             fs::rename(file, file.string() + ".moved");
             fs::create_symlink(file.string() + ".moved", file);
         },
         RelayCoreError::keychainError(RelayKeychainStorage::statusInsecure)},
        {"readable by others", [](const fs::path& file) { fs::permissions(file, fs::perms(0644)); },
         RelayCoreError::keychainError(RelayKeychainStorage::statusInsecure)},
        {"not a stored item", [](const fs::path& file) { vazadar::testing::writeFile(file, "garbage", fs::perms(0600)); },
         RelayCoreError::keychainError(RelayKeychainStorage::statusNotStoredItem)},
        {"a key of 31 bytes", [](const fs::path& file) {
             vazadar::testing::writeFile(file, R"({"v":1,"value":")" + std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=") + "\"}", fs::perms(0600));
         },
         RelayCoreError::invalidKeyLength()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        vazadar::testing::TempHome home;
        RelayKeychainStorage storage{std::string(RelayKeychainStorage::defaultService)};
        ASSERT_TRUE(RelayDeviceKeys::loadOrCreate(storage));
        const fs::path file = RelayKeychainStorage::folder(RelayKeychainStorage::defaultService) / "mx.x25519.priv.json";
        row.damage(file);
        const auto status = fs::symlink_status(file);
        EXPECT_EQ(RelayDeviceKeys::loadOrCreate(storage).error(), row.error);
        // Nothing was minted over it.
        EXPECT_EQ(fs::symlink_status(file).type(), status.type());
        EXPECT_EQ(RelayDeviceKeys::loadOrCreate(storage).error(), row.error);
    }
}

TEST(RelayKeyPairTest, PrintRedactedAndSign) {
    auto mx = *RelayStaticKeyPair::generate();
    auto ed = *RelaySigningKeyPair::generate();
    EXPECT_EQ(text(mx), "RelayStaticKeyPair(<redacted>)");
    EXPECT_EQ(text(ed), "RelaySigningKeyPair(<redacted>)");
    EXPECT_EQ(mx.description(), "RelayStaticKeyPair(<redacted>)");
    EXPECT_EQ(RelayStaticKeyPair::fromRawRepresentation(std::string(31, 'k')).error(), RelayCoreError::invalidKeyLength());
    EXPECT_EQ(RelaySigningKeyPair::fromRawRepresentation(std::string(33, 'k')).error(), RelayCoreError::invalidKeyLength());
    auto copy = *RelaySigningKeyPair::fromRawRepresentation(ed.rawRepresentation()->view());
    EXPECT_EQ(copy.publicKeyRaw(), ed.publicKeyRaw());

    const std::string offerId(16, 'o'), nonce(16, 'n'), pxPub(32, 'p');
    auto offer = ed.signOffer(offerId, nonce, mx.publicKeyRaw(), pxPub);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->size(), 64u);
    EXPECT_TRUE(RelaySigningKeyPair::verifyOffer(*offer, offerId, nonce, mx.publicKeyRaw(), pxPub, ed.publicKeyRaw()));
    EXPECT_FALSE(RelaySigningKeyPair::verifyOffer(*offer, offerId, nonce, pxPub, mx.publicKeyRaw(), ed.publicKeyRaw()));
    EXPECT_FALSE(RelaySigningKeyPair::verifyOffer(*offer, offerId.substr(1), nonce, mx.publicKeyRaw(), pxPub, ed.publicKeyRaw()));
    EXPECT_EQ(ed.signOffer(offerId.substr(1), nonce, mx.publicKeyRaw(), pxPub).error(), RelayCoreError::invalidFieldLength("offerTranscript"));
    EXPECT_TRUE(ed.verify(*offer, *RelayCoding::offerTranscript(offerId, nonce, mx.publicKeyRaw(), pxPub)));

    auto claim = ed.signClaim(offerId, nonce);
    EXPECT_TRUE(RelaySigningKeyPair::verifyClaim(*claim, offerId, nonce, ed.publicKeyRaw()));
    EXPECT_FALSE(RelaySigningKeyPair::verifyClaim(*claim, nonce, offerId, ed.publicKeyRaw()));
    EXPECT_EQ(ed.signClaim(offerId, pxPub).error(), RelayCoreError::invalidFieldLength("claimTranscript"));

    auto request = ed.signRequest("POST", "/v1/env", "{}", "1767225600", "0011223344556677");
    EXPECT_TRUE(RelaySigningKeyPair::verifyRequest(*request, "POST", "/v1/env", "{}", "1767225600", "0011223344556677", ed.publicKeyRaw()));
    for (auto [method, body] : {std::pair{"GET", "{}"}, std::pair{"POST", "{ }"}})
        EXPECT_FALSE(RelaySigningKeyPair::verifyRequest(*request, method, "/v1/env", body, "1767225600", "0011223344556677", ed.publicKeyRaw()));
    // Malformed inputs answer false.
    EXPECT_FALSE(ed.verify(request->substr(1), "x"));
    EXPECT_FALSE(RelaySigningKeyPair::verify(*request, "x", ed.publicKeyRaw().substr(1)));
    EXPECT_FALSE(RelaySigningKeyPair::verify(*request, "x", std::string(32, '\0')));
}

TEST(RelayEphemeralKeyTest, ErasedOnceForGood) {
    auto key = *RelayEphemeralKey::make();
    const std::string publicKey = key->publicKeyRaw();
    EXPECT_EQ(key->description(), "RelayEphemeralKey(erased: false)");
    key->erase();
    key->erase();
    EXPECT_TRUE(key->isErased());
    EXPECT_EQ(text(*key), "RelayEphemeralKey(erased: true)");
    EXPECT_EQ(key->publicKeyRaw(), publicKey);
    EXPECT_EQ(RelayEphemeralKey::fromRawRepresentation(std::string(31, 'k')).error(), RelayCoreError::invalidKeyLength());
    auto fixed = *RelayEphemeralKey::fromRawRepresentation(std::string(32, 'k'));
    EXPECT_EQ(fixed->publicKeyRaw(), (*RelayStaticKeyPair::fromRawRepresentation(std::string(32, 'k'))).publicKeyRaw());

    // Agreements and an erasure on other threads: each agreement either sees the live key or
    // reports it erased, never half of it.
    auto peer = *RelayStaticKeyPair::generate();
    auto shared = *RelayEphemeralKey::make();
    const auto expected = *peer.sharedSecret(shared->publicKeyRaw());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto secret = shared->sharedSecret(peer.publicKeyRaw());
                if (secret ? *secret != expected : secret.error() != RelayCoreError::ephemeralKeyErased()) ++wrong;
            }
        });
    threads.emplace_back([&] { shared->erase(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(shared->isErased());
}

TEST(RelayPendingEphemeralsTest, RemovalsEraseTheirKeys) {
    const std::string route(16, 'r'), otherRoute(16, 'o'), ca(8, 'c');
    auto pending = std::make_unique<RelayPendingEphemerals>();
    auto first = *RelayEphemeralKey::make();
    auto erased = *RelayEphemeralKey::make();
    erased->erase();
    // The route is checked first, then the ca, then the key.
    EXPECT_EQ(pending->insert(erased, std::string(15, 'r'), "bad", 0).error(), RelayCoreError::invalidFieldLength("route"));
    EXPECT_EQ(pending->insert(erased, route, "bad", 0).error(), RelayCoreError::invalidFieldLength("ca"));
    EXPECT_EQ(pending->insert(erased, route, ca, 0).error(), RelayCoreError::ephemeralKeyErased());
    EXPECT_EQ(pending->count(), 0u);

    ASSERT_TRUE(pending->insert(first, route, ca, 100));
    // Inserting the same key again keeps it live.
    ASSERT_TRUE(pending->insert(first, route, ca, 200));
    EXPECT_FALSE(first->isErased());
    EXPECT_EQ(pending->entry(first->publicKeyRaw())->expiresAtMs, 200);
    // Another key object under the same public key replaces it, and the old one is erased.
    auto twin = *RelayEphemeralKey::fromRawRepresentation(std::string(32, 't'));
    auto twinAgain = *RelayEphemeralKey::fromRawRepresentation(std::string(32, 't'));
    ASSERT_TRUE(pending->insert(twin, route, ca, 100));
    ASSERT_TRUE(pending->insert(twinAgain, otherRoute, ca, 100));
    EXPECT_TRUE(twin->isErased());
    EXPECT_EQ(pending->entry(twin->publicKeyRaw())->ephemeral, twinAgain);
    EXPECT_EQ(pending->count(), 2u);

    auto expiring = *RelayEphemeralKey::make();
    ASSERT_TRUE(pending->insert(expiring, route, ca, 99));
    // An entry expiring exactly now stays.
    EXPECT_EQ(pending->purgeExpired(100), 1u);
    EXPECT_TRUE(expiring->isErased());
    EXPECT_FALSE(pending->entry(expiring->publicKeyRaw()));
    EXPECT_EQ(pending->removeAll(otherRoute), 1u);
    EXPECT_TRUE(twinAgain->isErased());
    EXPECT_TRUE(pending->remove(first->publicKeyRaw()));
    EXPECT_TRUE(first->isErased());
    EXPECT_FALSE(pending->remove(first->publicKeyRaw()));

    // What is still waiting when the table goes is erased with it.
    auto left = *RelayEphemeralKey::make();
    ASSERT_TRUE(pending->insert(left, route, ca, 1000));
    pending.reset();
    EXPECT_TRUE(left->isErased());
}
