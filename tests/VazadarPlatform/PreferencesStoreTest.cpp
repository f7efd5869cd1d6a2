#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;
namespace fs = std::filesystem;

namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    TempHome home;
    fs::path file() const { return AppPaths::preferencesFile(); }
};

}  // namespace

TEST_F(PreferencesStoreTest, RegisteredDefaultsAnswerReadsAndAreNeverWritten) {
    PreferencesStore store(file());
    store.registerDefaults(JSON{{"hookPort", 47800}, {"name", "x"}});
    EXPECT_EQ(store.integer("hookPort"), 47800);
    EXPECT_EQ(store.object("missing"), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));

    ASSERT_TRUE(store.set("hookPort", 5000));
    EXPECT_EQ(store.integer("hookPort"), 5000);
    store.remove("hookPort");
    EXPECT_EQ(store.integer("hookPort"), 47800);
    EXPECT_FALSE(store.hasStoredValue("hookPort"));

    auto onDisk = parseJSON(vazadar::testing::readFile(file()));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(*onDisk, JSON::object());
}

TEST_F(PreferencesStoreTest, TypedReadsConvertOnlyMatchingValues) {
    PreferencesStore store;
    store.set("s", "text");
    store.setData("d", "text");
    store.set("i", 7);
    store.set("f", 7.9);
    store.set("big", 1e300);
    store.set("b", true);
    store.set("arr", JSON::array({"a", "b"}));
    store.set("mixed", JSON::array({"a", 1}));
    store.set("dict", JSON{{"k", 1}});

    EXPECT_EQ(store.string("s"), "text");
    EXPECT_EQ(store.data("s"), std::nullopt);  // a string is not data
    EXPECT_EQ(store.data("d"), "text");
    EXPECT_EQ(store.string("d"), std::nullopt);  // data is not a string
    EXPECT_EQ(store.integer("i"), 7);
    EXPECT_EQ(store.integer("f"), 7);
    EXPECT_EQ(store.integer("big"), std::nullopt);
    EXPECT_EQ(store.integer("s"), std::nullopt);
    EXPECT_EQ(store.number("i"), 7.0);
    EXPECT_EQ(store.boolean("b"), true);
    EXPECT_EQ(store.boolean("i"), true);
    EXPECT_EQ(store.boolean("s"), std::nullopt);
    EXPECT_EQ(store.stringArray("arr"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store.stringArray("mixed"), std::nullopt);
    EXPECT_EQ(store.dictionary("dict"), (JSON{{"k", 1}}));
    EXPECT_EQ(store.dictionary("arr"), std::nullopt);
}

TEST_F(PreferencesStoreTest, RefusesValuesThatCannotBeStored) {
    PreferencesStore store(file());
    EXPECT_FALSE(store.set("n", std::nan("")));
    EXPECT_FALSE(store.set("n", JSON::array({1.0, std::numeric_limits<double>::infinity()})));
    EXPECT_FALSE(store.set("n", nullptr));
    EXPECT_EQ(store.object("n"), std::nullopt);
}

TEST_F(PreferencesStoreTest, PersistsEveryKindOfValueWithPrivateModes) {
    const std::string binary("\0\xff\x01 bytes", 9);
    {
        PreferencesStore store(file());
        store.set("s", "text");
        store.setData("d", binary);
        store.setData("empty", "");
        store.set("dollar", JSON{{"$data", "not data"}, {"$$x", 1}});
        store.set("nested", JSON{{"list", JSON::array({PreferencesStore::makeData("ab"), 2.5, false})}});
        store.set("u", 18446744073709551615ull);
    }
    EXPECT_EQ(vazadar::testing::permissionsOf(file()), 0600u);
    EXPECT_EQ(vazadar::testing::permissionsOf(file().parent_path()), 0700u);

    PreferencesStore reopened(file());
    EXPECT_EQ(reopened.lastError(), "");
    EXPECT_EQ(reopened.string("s"), "text");
    EXPECT_EQ(reopened.data("d"), binary);
    EXPECT_EQ(reopened.data("empty"), "");
    EXPECT_EQ(reopened.dictionary("dollar"), (JSON{{"$data", "not data"}, {"$$x", 1}}));
    auto nested = reopened.dictionary("nested");
    ASSERT_TRUE(nested.has_value());
    EXPECT_TRUE((*nested)["list"][0].is_binary());
    EXPECT_EQ((*nested)["list"][1], 2.5);
    EXPECT_EQ(reopened.integer("u"), std::nullopt);  // beyond the signed range
    EXPECT_TRUE(reopened.object("u").has_value());

    // Keys come out sorted.
    const std::string text = vazadar::testing::readFile(file());
    EXPECT_LT(text.find("\"d\""), text.find("\"s\""));
}

TEST_F(PreferencesStoreTest, NotifiesOnlyRealChanges) {
    PreferencesStore store(file());
    std::vector<std::string> changes;
    auto token = store.addObserver([&](const std::string& key) { changes.push_back(key); });

    store.set("k", 1);
    ASSERT_TRUE(fs::exists(file()));
    fs::remove(file());
    store.set("k", 1);  // same value: no write, no notification
    EXPECT_FALSE(fs::exists(file()));
    store.set("k", 1.0);  // another type is another value
    store.set("k", true);
    store.set("list", JSON::array({1}));
    store.set("list", JSON::array({1.0}));
    store.remove("missing");
    store.remove("k");
    EXPECT_EQ(changes, (std::vector<std::string>{"k", "k", "k", "list", "list", "k"}));

    store.removeObserver(token);
    store.set("k", 2);
    EXPECT_EQ(changes.size(), 6u);
}

TEST_F(PreferencesStoreTest, ABatchIsOneReplaceOfTheFileAndTellsEachChangedKeyOnceAfterIt) {
    PreferencesStore store(file());
    store.set("same", 1);
    store.set("old", "a");
    std::vector<std::pair<std::string, std::string>> seen;  // key and the file's text at that moment
    store.addObserver([&](const std::string& key) { seen.emplace_back(key, vazadar::testing::readFile(file())); });

    ASSERT_TRUE(store.setValues({{"same", 1}, {"old", "b"}, {"new", JSON::array({2.5})}}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "new");
    EXPECT_EQ(seen[1].first, "old");
    EXPECT_EQ(seen[0].second, seen[1].second);  // one write, already made when the first key is told
    PreferencesStore reopened(file());
    EXPECT_EQ(reopened.string("old"), "b");
    EXPECT_EQ(reopened.array("new"), JSON::array({2.5}));

    // All or nothing: one value that cannot be stored refuses the whole batch.
    seen.clear();
    auto refused = store.setValues({{"old", "c"}, {"broken", nullptr}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The value of broken cannot be stored; no setting was changed.");
    EXPECT_EQ(store.string("old"), "b");
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(store.setValues({{"old", "b"}}));  // nothing new: no write, nobody told
    EXPECT_TRUE(seen.empty());

    // A file that cannot be written keeps its old contents, and so do the values in memory.
    const std::string before = vazadar::testing::readFile(file());
    ::chmod(file().parent_path().c_str(), 0777);
    auto unwritten = store.setValues({{"old", "d"}});
    ASSERT_FALSE(unwritten);
    EXPECT_EQ(unwritten.error(), store.lastError());
    EXPECT_EQ(store.string("old"), "b");
    EXPECT_EQ(vazadar::testing::readFile(file()), before);
    EXPECT_TRUE(seen.empty());

    PreferencesStore memory;
    ASSERT_TRUE(memory.setValues({{"k", true}}));
    EXPECT_EQ(memory.boolean("k"), true);
}

TEST_F(PreferencesStoreTest, ObserverMayWriteBackWithoutLooping) {
    PreferencesStore store(file());
    int calls = 0;
    store.addObserver([&](const std::string& key) {
        ++calls;
        if (key == "theme") store.set("theme", "frosted");  // a normalising write-back
    });
    store.set("theme", "Frosted");
    EXPECT_EQ(store.string("theme"), "frosted");
    EXPECT_EQ(calls, 2);
}

TEST_F(PreferencesStoreTest, WideFileModeIsNarrowedOnLoad) {
    vazadar::testing::writeFile(file(), R"({"hookToken": "abc"})", std::filesystem::perms(0644));
    ::chmod(file().parent_path().c_str(), 0700);
    PreferencesStore store(file());
    EXPECT_EQ(store.string("hookToken"), "abc");
    EXPECT_EQ(vazadar::testing::permissionsOf(file()), 0600u);
}

TEST_F(PreferencesStoreTest, InvalidFileIsKeptAsideAndDefaultsApply) {
    const char* bodies[] = {"{not json", "[1,2]", R"({"d": {"$data": "!!"}})"};
    for (const char* body : bodies) {
        vazadar::testing::writeFile(file(), body, std::filesystem::perms(0600));
        PreferencesStore store(file());
        EXPECT_FALSE(store.lastError().empty()) << body;
        EXPECT_FALSE(fs::exists(file())) << body;
        bool keptAside = false;
        for (const auto& e : fs::directory_iterator(file().parent_path())) {
            if (e.path().filename().string().starts_with("preferences.json.invalid-")) {
                EXPECT_EQ(vazadar::testing::readFile(e.path()), body);
                fs::remove(e.path());
                keptAside = true;
            }
        }
        EXPECT_TRUE(keptAside) << body;
    }
}

TEST_F(PreferencesStoreTest, RefusesLinksFifosOversizedAndForeignFiles) {
    fs::create_directories(file().parent_path());
    ::chmod(file().parent_path().c_str(), 0700);

    // A link: not read, and not replaced by a later write.
    const fs::path target = home.root() / "elsewhere.json";
    vazadar::testing::writeFile(target, R"({"k": "planted"})", std::filesystem::perms(0600));
    fs::create_symlink(target, file());
    {
        PreferencesStore store(file());
        EXPECT_EQ(store.string("k"), std::nullopt);
        EXPECT_FALSE(store.lastError().empty());
        store.set("k", "mine");
        EXPECT_TRUE(fs::is_symlink(file()));
        EXPECT_EQ(vazadar::testing::readFile(target), R"({"k": "planted"})");
        EXPECT_FALSE(store.lastError().empty());
    }
    fs::remove(file());

    // A FIFO must not block the load.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    {
        PreferencesStore store(file());
        EXPECT_EQ(store.storedValues(), JSON::object());
        EXPECT_FALSE(store.lastError().empty());
    }
    fs::remove(file());

    // Oversized (sparse) file.
    vazadar::testing::writeFile(file(), "{}", std::filesystem::perms(0600));
    fs::resize_file(file(), 17 * 1024 * 1024);
    {
        PreferencesStore store(file());
        EXPECT_FALSE(store.lastError().empty());
    }
    fs::remove(file());

    // Owned by another user.
    if (::geteuid() != 0) GTEST_SKIP() << "chown needs root";
    vazadar::testing::writeFile(file(), R"({"k": "foreign"})", std::filesystem::perms(0600));
    ASSERT_EQ(::chown(file().c_str(), vazadar::testing::otherUserID(), static_cast<gid_t>(-1)), 0);
    PreferencesStore store(file());
    EXPECT_EQ(store.string("k"), std::nullopt);
    EXPECT_FALSE(store.lastError().empty());
}

TEST_F(PreferencesStoreTest, WritesNothingIntoAnOpenFolder) {
    fs::create_directories(file().parent_path());
    ::chmod(file().parent_path().c_str(), 0777);
    PreferencesStore store(file());
    store.set("hookToken", "secret");
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(store.string("hookToken"), "secret");  // kept in memory
}

TEST_F(PreferencesStoreTest, ConcurrentWritersAllLand) {
    {
        PreferencesStore store(file());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&store, t] {
                for (int i = 0; i < 25; ++i) store.set("k" + std::to_string(t) + "-" + std::to_string(i), i);
            });
        }
        for (auto& th : threads) th.join();
    }
    PreferencesStore reopened(file());
    EXPECT_EQ(reopened.storedValues().size(), 100u);
    EXPECT_EQ(reopened.integer("k3-24"), 24);
}

// A write killed between create and rename leaves a full copy of the preferences: the store
// removes such leftovers when it opens, and its own temp names say which file they replace.
TEST_F(PreferencesStoreTest, OpeningRemovesLeftoversOfKilledWrites) {
    {
        PreferencesStore store(file());
        ASSERT_TRUE(store.set("hookToken", "abc"));
    }
    const auto folder = file().parent_path();
    const auto leftover = folder / ("." + file().filename().string() + ".999999999.7.tmp");
    vazadar::testing::writeFile(leftover, R"({"hookToken":"old"})", std::filesystem::perms(0600));
    PreferencesStore reopened(file());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(reopened.string("hookToken"), std::optional<std::string>("abc"));
}

TEST_F(PreferencesStoreTest, AReloadAfterAnOutsideEditNotifiesOnlyTheKeysThatChanged) {
    PreferencesStore ours(file());
    ours.set("kept", "same");
    ours.set("edited", 1);
    ours.set("dropped", true);
    std::vector<std::string> heard;
    ours.addObserver([&](const std::string& key) { heard.push_back(key); });

    {
        PreferencesStore outside(file());
        outside.set("edited", 2);
        outside.remove("dropped");
        outside.set("added", "new");
    }
    EXPECT_EQ(ours.reload(), (std::vector<std::string>{"added", "dropped", "edited"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"added", "dropped", "edited"}));
    EXPECT_EQ(ours.integer("edited"), 2);
    EXPECT_EQ(ours.string("kept"), "same");
    EXPECT_FALSE(ours.hasStoredValue("dropped"));

    heard.clear();
    EXPECT_TRUE(ours.reload().empty());
    EXPECT_TRUE(heard.empty());
}

TEST_F(PreferencesStoreTest, AReloadOfAnUnreadableEditKeepsTheValuesInUse) {
    PreferencesStore ours(file());
    ours.set("edited", 1);
    {
        std::ofstream out(file(), std::ios::trunc);
        out << "{ not json";
    }
    EXPECT_TRUE(ours.reload().empty());
    EXPECT_EQ(ours.integer("edited"), 1);
    EXPECT_TRUE(fs::exists(file()));
}
