#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarContracts/Settings/FileSecretStore.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;
namespace fs = std::filesystem;

namespace {

class FileSecretStoreTest : public ::testing::Test {
protected:
    TempHome home;
    fs::path folder = AppPaths::applicationSupport() / "secrets";
    FileSecretStore store;  // the default folder under the temp home
    fs::path file(const std::string& name) const { return folder / (name + ".json"); }

    FileSecretStoreError readError(const std::string& name) {
        auto r = store.read(name);
        EXPECT_FALSE(r.has_value()) << name;
        return r.has_value() ? FileSecretStoreError{} : r.error();
    }
    std::optional<std::string> readValue(const std::string& name) {
        auto r = store.read(name);
        EXPECT_TRUE(r.has_value()) << name << ": " << (r ? std::string() : r.error().description());
        return r ? *r : std::nullopt;
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) {
            const auto n = e.path().filename().string();
            if (n.starts_with(".") && n.ends_with(".tmp")) out.push_back(n);
        }
        return out;
    }
};

}  // namespace

TEST_F(FileSecretStoreTest, NamesAreValidated) {
    const std::string ok128 = "a" + std::string(127, 'b');
    EXPECT_TRUE(FileSecretStore::isValidName(ok128));
    EXPECT_TRUE(FileSecretStore::isValidName("sync.sync-code"));
    EXPECT_TRUE(FileSecretStore::isValidName("A_1.b-c"));
    for (std::string bad : {ok128 + "c", std::string(".a"), std::string("-a"), std::string("_a"), std::string(""),
                            std::string("a/b"), std::string("a..b"), std::string("a b"), std::string("a\xC3\xA9")}) {
        EXPECT_FALSE(FileSecretStore::isValidName(bad)) << bad;
        EXPECT_EQ(store.read(bad).error(), FileSecretStoreError::invalidName());
        EXPECT_EQ(store.write("x", bad).error(), FileSecretStoreError::invalidName());
        EXPECT_EQ(store.remove(bad).error(), FileSecretStoreError::invalidName());
        EXPECT_FALSE(store.exists(bad));
    }
    EXPECT_EQ(FileSecretStoreError::invalidName().description(), "Invalid secret name");
}

TEST_F(FileSecretStoreTest, WriteReadDeleteRoundTrip) {
    EXPECT_EQ(readValue("account"), std::optional<std::string>{});  // no folder yet
    EXPECT_FALSE(fs::exists(folder));

    const std::string secret("\x00\x01token\xff", 8);
    ASSERT_TRUE(store.write(secret, "account").has_value());
    EXPECT_EQ(vazadar::testing::permissionsOf(folder), 0700u);
    EXPECT_EQ(vazadar::testing::permissionsOf(file("account")), 0600u);
    EXPECT_EQ(vazadar::testing::readFile(file("account")), R"({"v":1,"value":"AAF0b2tlbv8="})");
    EXPECT_EQ(readValue("account"), std::optional<std::string>(secret));
    EXPECT_TRUE(store.exists("account"));
    EXPECT_TRUE(leftovers().empty());

    ASSERT_TRUE(store.write("", "empty").has_value());
    EXPECT_EQ(readValue("empty"), std::optional<std::string>(""));

    ASSERT_TRUE(store.remove("account").has_value());
    EXPECT_FALSE(store.exists("account"));
    EXPECT_EQ(readValue("account"), std::optional<std::string>{});
    EXPECT_TRUE(store.remove("never-written").has_value());
    EXPECT_TRUE(FileSecretStore(home.root() / "nowhere").remove("x").has_value());
}

TEST_F(FileSecretStoreTest, FolderModeIsRefusedOnReadAndRepairedOnWrite) {
    ASSERT_TRUE(store.write("s", "account").has_value());
    ::chmod(folder.c_str(), 0755);
    auto e = readError("account");
    EXPECT_EQ(e.kind, FileSecretStoreError::Kind::insecure);
    EXPECT_EQ(e.description(), "Refusing to read secret: " + folder.string() + " has mode 0755, expected 0700");
    ASSERT_TRUE(store.write("t", "account").has_value());
    EXPECT_EQ(vazadar::testing::permissionsOf(folder), 0700u);
    EXPECT_EQ(readValue("account"), std::optional<std::string>("t"));
}

TEST_F(FileSecretStoreTest, FileModeIsRefusedAndAWriteReplacesTheFile) {
    ASSERT_TRUE(store.write("s", "account").has_value());
    ::chmod(file("account").c_str(), 0644);
    auto e = readError("account");
    EXPECT_EQ(e, FileSecretStoreError::insecure(file("account").string() + " has mode 0644, expected 0600"));
    ASSERT_TRUE(store.write("t", "account").has_value());
    EXPECT_EQ(vazadar::testing::permissionsOf(file("account")), 0600u);
    EXPECT_EQ(readValue("account"), std::optional<std::string>("t"));
}

TEST_F(FileSecretStoreTest, LinksAndSpecialFilesAreRefused) {
    ASSERT_TRUE(store.ensureDirectory().has_value());
    const fs::path target = home.root() / "planted.json";
    vazadar::testing::writeFile(target, R"({"v":1,"value":"cGxhbnRlZA=="})", std::filesystem::perms(0600));
    fs::create_symlink(target, file("account"));
    EXPECT_EQ(readError("account"), FileSecretStoreError::insecure(file("account").string() + " is a symbolic link"));
    EXPECT_EQ(store.write("x", "account").error(),
              FileSecretStoreError::insecure(file("account").string() + " exists and is not a regular file"));
    EXPECT_EQ(vazadar::testing::readFile(target), R"({"v":1,"value":"cGxhbnRlZA=="})");
    EXPECT_TRUE(store.exists("account"));

    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(readError("pipe"), FileSecretStoreError::insecure(file("pipe").string() + " is not a regular file"));
    EXPECT_EQ(store.write("x", "pipe").error().kind, FileSecretStoreError::Kind::insecure);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileSecretStoreTest, LinkedOrForeignFolderIsRefused) {
    const fs::path elsewhere = home.root() / "elsewhere";
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    fs::create_directories(folder.parent_path());
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_EQ(readError("account"), FileSecretStoreError::insecure(folder.string() + " is not a directory"));
    EXPECT_EQ(store.write("x", "account").error(),
              FileSecretStoreError::insecure(folder.string() + " is not a directory owned by this user"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(folder);

    vazadar::testing::writeFile(folder, "not a folder", std::filesystem::perms(0600));
    EXPECT_EQ(readError("account"), FileSecretStoreError::insecure(folder.string() + " is not a directory"));
    fs::remove(folder);

    if (::geteuid() != 0) GTEST_SKIP() << "chown needs root";
    ASSERT_TRUE(store.write("s", "account").has_value());
    ASSERT_EQ(::chown(file("account").c_str(), vazadar::testing::otherUserID(), static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(readError("account"), FileSecretStoreError::insecure(file("account").string() + " is not owned by this user"));
    ASSERT_EQ(::chown(folder.c_str(), vazadar::testing::otherUserID(), static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(readError("account"), FileSecretStoreError::insecure(folder.string() + " is not owned by this user"));
    EXPECT_EQ(store.write("x", "account").error(),
              FileSecretStoreError::insecure(folder.string() + " is not a directory owned by this user"));
}

TEST_F(FileSecretStoreTest, SizeLimit) {
    ASSERT_TRUE(store.ensureDirectory().has_value());
    // A valid envelope padded with white space to exactly the limit.
    std::string body = R"({"v":1,"value":"YQ=="})";
    body.insert(body.size() - 1, std::string(FileSecretStore::maximumFileBytes - body.size(), ' '));
    vazadar::testing::writeFile(file("big"), body, std::filesystem::perms(0600));
    EXPECT_EQ(readValue("big"), std::optional<std::string>("a"));
    vazadar::testing::writeFile(file("big"), body + " ", std::filesystem::perms(0600));
    EXPECT_EQ(readError("big"), FileSecretStoreError::corrupt(file("big").string() + " is too large"));
}

TEST_F(FileSecretStoreTest, EnvelopeProblemsAreCorrupt) {
    ASSERT_TRUE(store.ensureDirectory().has_value());
    const std::pair<const char*, std::string> cases[] = {
        {"", " is not a secret file"},
        {"[]", " is not a secret file"},
        {R"({"v":1})", " is not a secret file"},
        {R"({"v":"1","value":""})", " is not a secret file"},
        {R"({"v":1,"value":"a b="})", " is not a secret file"},
        {R"({"v":1,"value":"YQ"})", " is not a secret file"},
        {R"({"v":2,"value":"YQ=="})", " has unsupported version 2"},
    };
    for (const auto& [body, suffix] : cases) {
        vazadar::testing::writeFile(file("s"), body, std::filesystem::perms(0600));
        EXPECT_EQ(readError("s"), FileSecretStoreError::corrupt(file("s").string() + suffix)) << body;
    }
    vazadar::testing::writeFile(file("s"), R"({"value":"YQ==","extra":true,"v":1})", std::filesystem::perms(0600));
    EXPECT_EQ(readValue("s"), std::optional<std::string>("a"));
}

TEST_F(FileSecretStoreTest, FailedWriteLeavesThePreviousSecret) {
    ASSERT_TRUE(store.write("old", "account").has_value());
    if (::geteuid() == 0) {
        // Root ignores folder permissions; make the rename fail instead with a directory in the way.
        fs::remove(file("account"));
        fs::create_directory(file("account"));
        EXPECT_EQ(store.write("new", "account").error().kind, FileSecretStoreError::Kind::insecure);
        EXPECT_TRUE(leftovers().empty());
        return;
    }
    ::chmod(folder.c_str(), 0500);
    auto e = store.write("new", "account");
    ::chmod(folder.c_str(), 0700);
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(readValue("account"), std::optional<std::string>("old"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileSecretStoreTest, ConcurrentWritersNeverShowAPartialFile) {
    FileSecretStore other;  // a second store object over the same folder
    ASSERT_TRUE(store.write(std::string(4096, 'a'), "shared").has_value());
    std::atomic<bool> failed{false};
    auto writer = [&](FileSecretStore& s, char c) {
        for (int i = 0; i < 40; ++i)
            if (!s.write(std::string(4096, c), "shared")) failed = true;
    };
    auto reader = [&] {
        for (int i = 0; i < 80; ++i) {
            auto r = store.read("shared");
            if (!r || !*r || (*r)->size() != 4096 || (*r)->find_first_not_of((*r)->front()) != std::string::npos) failed = true;
        }
    };
    std::thread a(writer, std::ref(store), 'b');
    std::thread b(writer, std::ref(other), 'c');
    std::thread c(reader);
    a.join();
    b.join();
    c.join();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileSecretStoreTest, FirstOpenRemovesLeftoversOfKilledWrites) {
    ASSERT_TRUE(FileSecretStore().write("first", "account"));
    vazadar::testing::writeFile(folder / ".account.json.999999999.3.tmp", "old secret");
    FileSecretStore reopened;
    EXPECT_EQ(reopened.read("account").value_or(std::nullopt), std::optional<std::string>("first"));
    EXPECT_TRUE(leftovers().empty());
}
