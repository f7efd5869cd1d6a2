#include "VazadarServiceHost/Server/RegistrationStore.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

bool isURLSafe(const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class RegistrationStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = RegistrationStore::open(dir);
        ASSERT_TRUE(opened) << opened.error().description();
        store.emplace(std::move(*opened));
    }
    fs::path file(const std::string& name) const { return dir / name; }

    testing::TempFolder temp{"vz-reg"};
    fs::path dir = temp / "services/registrations";
    std::optional<RegistrationStore> store;
};

TEST_F(RegistrationStoreTest, OpeningMakesThePrivateFolderOrRefusesItWithItsReason) {
    EXPECT_EQ(permissionsOf(dir), 0700u);

    fs::create_directory(temp / "open");
    fs::permissions(temp / "open", fs::perms(0755));
    ASSERT_TRUE(RegistrationStore::open(temp / "open"));
    EXPECT_EQ(permissionsOf(temp / "open"), 0700u);

    fs::create_directory_symlink(temp / "open", temp / "link");
    auto linked = RegistrationStore::open(temp / "link");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().kind, RegistrationStore::StoreError::Kind::invalidDirectory);
    EXPECT_EQ(linked.error().description(), "registration directory: " + (temp / "link").string() + " is not a directory owned by this user");

    writeFile(temp / "plain", "x");
    auto underFile = RegistrationStore::open(temp / "plain/registrations");
    ASSERT_FALSE(underFile);
    EXPECT_TRUE(underFile.error().description().starts_with("registration directory: cannot create " +
                                                            (temp / "plain/registrations").string() + ": "))
        << underFile.error().description();
}

TEST_F(RegistrationStoreTest, CreatedRegistrationsAreOwnerOnlyFilesOfFiveMembers) {
    auto made = store->create({"spawn"});
    ASSERT_TRUE(made) << made.error().description();
    EXPECT_EQ(made->id.size(), 20u);
    EXPECT_TRUE(made->id.starts_with("reg_"));
    EXPECT_TRUE(isURLSafe(made->id.substr(4)));
    EXPECT_EQ(made->secret.size(), 43u);
    EXPECT_TRUE(isURLSafe(made->secret));
    EXPECT_EQ(made->modules, std::vector<std::string>{"spawn"});
    EXPECT_FALSE(made->revoked);

    const fs::path path = file(made->id + ".json");
    EXPECT_EQ(permissionsOf(path), 0600u);
    auto content = JSONValue::decode(readFile(path));
    ASSERT_TRUE(content);
    EXPECT_EQ(*content, JSONValue(JSONValue::Object{{"v", JSONValue(1)},
                                                    {"id", JSONValue(made->id)},
                                                    {"secret", JSONValue(made->secret)},
                                                    {"modules", JSONValue(JSONValue::Array{JSONValue("spawn")})},
                                                    {"revoked", JSONValue(false)}}));
    EXPECT_FALSE(readFile(path).ends_with("\n"));
    EXPECT_EQ(store->lookup(made->id), made);
    EXPECT_EQ(entries(dir), std::set<std::string>{made->id + ".json"});

    auto second = store->create({"crosstalk", "spawn"});
    ASSERT_TRUE(second);
    EXPECT_NE(second->id, made->id);
    EXPECT_NE(second->secret, made->secret);

    for (const auto& modules : {std::vector<std::string>{}, std::vector<std::string>{"crosstalk", ""}}) {
        auto refused = store->create(modules);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description(), "cannot write registration: a registration needs at least one non-empty module");
    }
}

TEST_F(RegistrationStoreTest, RewritesCheckTheIdentifierAndSecretAndLeaveNoTemporaryFile) {
    const std::string longest(64, 'a');
    ASSERT_TRUE(store->write(longest, "s3cret", {"memory"}, false));
    EXPECT_EQ(store->lookup(longest), (Registration{longest, "s3cret", {"memory"}, false}));
    ASSERT_TRUE(store->write(longest, "other", {"memory", "spawn"}, true));
    EXPECT_EQ(store->lookup(longest), (Registration{longest, "other", {"memory", "spawn"}, true}));
    EXPECT_EQ(permissionsOf(file(longest + ".json")), 0600u);
    EXPECT_EQ(entries(dir), std::set<std::string>{longest + ".json"});

    for (const auto& [id, secret] : {std::pair<std::string, std::string>{std::string(65, 'a'), "s"},
                                     {"ok", ""}, {"a.b", "s"}, {"", "s"}, {"../x", "s"}, {"caf\xC3\xA9", "s"}}) {
        auto refused = store->write(id, secret, {"memory"}, false);
        ASSERT_FALSE(refused) << id;
        EXPECT_EQ(refused.error().description(), "cannot write registration: invalid registration id or secret");
    }

    // A folder in the file's place: the rename fails, the folder stays, no temporary is left.
    fs::create_directory(file("taken.json"));
    auto blocked = store->write("taken", "s", {"memory"}, false);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message, "rename taken: Is a directory");
    EXPECT_TRUE(fs::is_directory(file("taken.json")));
    EXPECT_EQ(entries(dir), (std::set<std::string>{longest + ".json", "taken.json"}));
}

TEST_F(RegistrationStoreTest, LookupReadsOnlyWellFormedFilesOfOurs) {
    struct Case {
        const char* name;
        std::string id;
        std::string content;
        std::optional<Registration> expected;
    };
    const std::string good = R"({"v":1,"id":"reg_a","secret":"s","modules":["spawn"],"revoked":false})";
    const std::vector<Case> cases{
        {"as written", "reg_a", good, Registration{"reg_a", "s", {"spawn"}, false}},
        {"v is not read", "reg_a", R"({"v":"x","id":"reg_a","secret":"s","modules":[]})", Registration{"reg_a", "s", {}, false}},
        {"no revoked", "reg_a", R"({"id":"reg_a","secret":"s","modules":["a","b"]})", Registration{"reg_a", "s", {"a", "b"}, false}},
        {"revoked as text", "reg_a", R"({"id":"reg_a","secret":"s","modules":[],"revoked":"yes"})", Registration{"reg_a", "s", {}, false}},
        {"revoked", "reg_a", R"({"id":"reg_a","secret":"s","modules":[],"revoked":true})", Registration{"reg_a", "s", {}, true}},
        {"another id", "reg_a", R"({"id":"reg_b","secret":"s","modules":[]})", std::nullopt},
        {"no id", "reg_a", R"({"secret":"s","modules":[]})", std::nullopt},
        {"secret not text", "reg_a", R"({"id":"reg_a","secret":5,"modules":[]})", std::nullopt},
        {"modules not texts", "reg_a", R"({"id":"reg_a","secret":"s","modules":["a",1]})", std::nullopt},
        {"modules missing", "reg_a", R"({"id":"reg_a","secret":"s"})", std::nullopt},
        {"array", "reg_a", "[1]", std::nullopt},
        {"not JSON", "reg_a", "{", std::nullopt},
        {"empty", "reg_a", "", std::nullopt},
    };
    for (const auto& c : cases) {
        writeFile(file(c.id + ".json"), c.content, fs::perms(0600));
        EXPECT_EQ(store->lookup(c.id), c.expected) << c.name;
    }
    EXPECT_EQ(store->lookup("reg_missing"), std::nullopt);

    // A link to a good file, a file of another user and an oversized one are not read.
    writeFile(temp / "elsewhere.json", R"({"id":"reg_l","secret":"s","modules":[]})");
    fs::create_symlink(temp / "elsewhere.json", file("reg_l.json"));
    EXPECT_EQ(store->lookup("reg_l"), std::nullopt);
    if (::geteuid() == 0) {
        writeFile(file("reg_o.json"), R"({"id":"reg_o","secret":"s","modules":[]})", fs::perms(0600));
        ASSERT_EQ(::chown(file("reg_o.json").c_str(), testing::otherUserID(), static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(store->lookup("reg_o"), std::nullopt);
    }
    writeFile(file("reg_big.json"), R"({"id":"reg_big","secret":")" + std::string(RegistrationStore::maxFileBytes, 's') + R"(","modules":[]})");
    EXPECT_EQ(store->lookup("reg_big"), std::nullopt);

    // Identifiers that could leave the folder are refused before any file is read: this file
    // would match if "../evil" were looked up as a path.
    writeFile(temp / "services/evil.json", R"({"id":"../evil","secret":"s","modules":[]})", fs::perms(0600));
    for (const char* id : {"../evil", "a/b", "a.b", "..", ""}) EXPECT_EQ(store->lookup(id), std::nullopt) << id;
}

TEST_F(RegistrationStoreTest, RevokingKeepsTheFileAndIgnoresUnknownIdentifiers) {
    auto made = store->create({"crosstalk"});
    ASSERT_TRUE(made);
    ASSERT_TRUE(store->revoke(made->id));
    EXPECT_EQ(store->lookup(made->id), (Registration{made->id, made->secret, {"crosstalk"}, true}));

    const auto before = entries(dir);
    const std::string content = readFile(file(made->id + ".json"));
    ASSERT_TRUE(store->revoke("reg_unknown"));
    ASSERT_TRUE(store->revoke("../x"));
    EXPECT_EQ(entries(dir), before);
    EXPECT_EQ(readFile(file(made->id + ".json")), content);
}

TEST_F(RegistrationStoreTest, TheNativeRegistrationIsTheFirstUsableOneInNameOrder) {
    auto put = [&](const std::string& id, const std::string& modules, bool revoked) {
        writeFile(file(id + ".json"),
                  R"({"v":1,"id":")" + id + R"(","secret":"s-)" + id + R"(","modules":)" + modules + R"(,"revoked":)" +
                      (revoked ? "true" : "false") + "}",
                  fs::perms(0600));
    };
    put("a", R"(["native"])", true);
    put("b", R"(["native"])", false);
    put("c", R"(["native"])", false);
    put("0", R"(["native","spawn"])", false);
    writeFile(file("1.json"), "not json", fs::perms(0600));
    auto found = store->nativeRegistration();
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (Registration{"b", "s-b", {"native"}, false}));
}

TEST_F(RegistrationStoreTest, WithoutANativeRegistrationOneIsCreated) {
    writeFile(file(".reg_x.json.123.456.tmp"), R"({"id":"reg_x","secret":"s","modules":["native"]})", fs::perms(0600));
    writeFile(file("notes.txt"), "text");
    writeFile(file(".hidden.json"), R"({"id":".hidden","secret":"s","modules":["native"]})", fs::perms(0600));
    auto made = store->nativeRegistration();
    ASSERT_TRUE(made) << made.error().description();
    EXPECT_EQ(made->modules, std::vector<std::string>{"native"});
    EXPECT_TRUE(made->id.starts_with("reg_"));
    EXPECT_EQ(store->lookup(made->id), made);
    // Found again, not made twice.
    EXPECT_EQ(store->nativeRegistration(), made);
}

}  // namespace
}  // namespace vazadar
