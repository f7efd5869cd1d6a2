#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarContracts/Settings/MigratingSecret.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;

namespace {

// A keychain item that answers what the test says and counts the calls.
struct FakeKeychain {
    int32_t status = KeychainGenericPassword::itemNotFound;
    std::optional<std::string> bytes;
    int reads = 0;
    int deletes = 0;

    KeychainGenericPassword item() {
        return KeychainGenericPassword{
            [this] {
                ++reads;
                return std::pair<int32_t, std::optional<std::string>>{status, bytes};
            },
            [this] {
                ++deletes;
                return int32_t{0};
            },
        };
    }
};

class MigratingSecretTest : public ::testing::Test {
protected:
    TempHome home;
    std::shared_ptr<PreferencesStore> prefs = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
    std::shared_ptr<FileSecretStore> files = std::make_shared<FileSecretStore>();
    std::shared_ptr<SecretMigrationLedger> ledger = std::make_shared<SecretMigrationLedger>(prefs);
    FakeKeychain keychain;

    MigratingSecret secret(bool withLegacy = true) {
        return MigratingSecret{"account", files, withLegacy ? std::optional(keychain.item()) : std::nullopt, ledger};
    }
    bool flag() const { return prefs->boolean("vazadar.secrets.migrated.account").value_or(false); }
    std::optional<std::string> value(const MigratingSecret& s) {
        auto r = s.read();
        EXPECT_TRUE(r.has_value()) << (r ? "" : describe(r.error()));
        return r ? *r : std::nullopt;
    }
};

}  // namespace

TEST_F(MigratingSecretTest, FileStoreWinsWithoutTouchingFlagOrKeychain) {
    ASSERT_TRUE(files->write("from-file", "account").has_value());
    keychain.status = 0;
    keychain.bytes = "from-keychain";
    EXPECT_EQ(value(secret()), "from-file");
    EXPECT_EQ(keychain.reads, 0);
    EXPECT_FALSE(prefs->hasStoredValue(SecretMigrationLedger::key("account")));
}

TEST_F(MigratingSecretTest, NotFoundRecordsTheMigration) {
    EXPECT_EQ(value(secret()), std::nullopt);
    EXPECT_TRUE(flag());
    EXPECT_EQ(value(secret()), std::nullopt);
    EXPECT_EQ(keychain.reads, 1);
    // The production item of this platform reports nothing to migrate.
    MigratingSecret production{"sync.sync-code", files, KeychainGenericPassword::item("com.vazadar.sync", "sync-code"), ledger};
    EXPECT_EQ(value(production), std::nullopt);
    EXPECT_TRUE(ledger->isMigrated("sync.sync-code"));
}

TEST_F(MigratingSecretTest, RefusalIsRememberedForTheRun) {
    keychain.status = -128;
    for (int i = 0; i < 2; ++i) {
        auto r = secret().read();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), MigratingSecretError::denied(-128));
    }
    EXPECT_EQ(keychain.reads, 1);
    EXPECT_FALSE(flag());
    EXPECT_EQ(ledger->deniedStatus("account"), -128);

    // A new ledger (a new process) asks again.
    ledger = std::make_shared<SecretMigrationLedger>(prefs);
    keychain.status = KeychainGenericPassword::itemNotFound;
    EXPECT_EQ(value(secret()), std::nullopt);
    EXPECT_EQ(keychain.reads, 2);

    // Success without bytes counts as a refusal with status 0.
    ledger = std::make_shared<SecretMigrationLedger>(std::make_shared<PreferencesStore>());
    keychain.status = 0;
    auto r = secret().read();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), MigratingSecretError::denied(0));
}

TEST_F(MigratingSecretTest, FoundItemIsCopiedThenDeleted) {
    keychain.status = 0;
    keychain.bytes = "legacy";
    EXPECT_EQ(value(secret()), "legacy");
    EXPECT_EQ(value(MigratingSecret{"account", files, std::nullopt, ledger}), "legacy");
    EXPECT_TRUE(flag());
    EXPECT_EQ(keychain.deletes, 1);
}

TEST_F(MigratingSecretTest, FailedCopyLeavesEverythingForTheNextRead) {
    keychain.status = 0;
    keychain.bytes = "legacy";
    // Writes into files fail (EFBIG) while reads still work.
    ASSERT_TRUE(files->ensureDirectory().has_value());
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit none = saved;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
    auto r = secret().read();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(r.has_value());
    ASSERT_TRUE(r.error().fileStore.has_value());
    EXPECT_EQ(r.error().fileStore->kind, FileSecretStoreError::Kind::io);
    EXPECT_FALSE(flag());
    EXPECT_EQ(keychain.deletes, 0);
    EXPECT_EQ(ledger->deniedStatus("account"), std::nullopt);
    EXPECT_FALSE(files->exists("account"));

    EXPECT_EQ(value(secret()), "legacy");
    EXPECT_EQ(keychain.reads, 2);
}

TEST_F(MigratingSecretTest, WriteAndDeleteSetTheFlagAndLeaveTheKeychainAlone) {
    keychain.status = 0;
    keychain.bytes = "legacy";
    ASSERT_TRUE(secret().write("new").has_value());
    EXPECT_TRUE(flag());
    EXPECT_EQ(value(secret()), "new");
    ASSERT_TRUE(secret().remove().has_value());
    EXPECT_EQ(value(secret()), std::nullopt);
    EXPECT_EQ(keychain.reads, 0);
    EXPECT_EQ(keychain.deletes, 0);

    prefs->remove(SecretMigrationLedger::key("account"));
    ASSERT_TRUE(secret(false).remove().has_value());
    EXPECT_TRUE(flag());
}
