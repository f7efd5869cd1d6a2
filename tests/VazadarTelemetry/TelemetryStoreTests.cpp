#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Store/TelemetryStore.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

namespace {

class TelemetryStoreTest : public ::testing::Test {
protected:
    TempHome home;
    TelemetryStore store{AppPaths::applicationSupport()};

    TelemetryFile sampleFile() {
        TelemetryFile file;
        file.days.push_back(worstCaseDay());
        file.running = true;
        file.stopUntil = Date::fromUnix(1700000000.5);
        file.exits = std::vector<ExitRecord>{crashRecord(0, 3)};
        return file;
    }
    std::string validText() { return *encodeJSON(toJSON(sampleFile())); }
};

}  // namespace

TEST_F(TelemetryStoreTest, SavesOwnerOnlyIntoAPrivateFolderAndLoadsWhatItSaved) {
    EXPECT_EQ(store.url(), AppPaths::applicationSupport() / "telemetry.json");
    EXPECT_FALSE(fs::exists(AppPaths::applicationSupport()));  // nothing touched before a save
    EXPECT_EQ(store.load(), TelemetryFile{});

    ASSERT_TRUE(store.save(sampleFile()).has_value());
    EXPECT_EQ(permissionsOf(store.url()), 0600u);
    EXPECT_EQ(permissionsOf(AppPaths::applicationSupport()), 0700u);
    EXPECT_EQ(store.load(), sampleFile());

    // An existing folder open to others is closed; the file is replaced whole.
    fs::permissions(AppPaths::applicationSupport(), fs::perms(0755));
    TelemetryFile next = sampleFile();
    next.running = false;
    next.exits.reset();
    ASSERT_TRUE(store.save(next).has_value());
    EXPECT_EQ(permissionsOf(AppPaths::applicationSupport()), 0700u);
    EXPECT_EQ(store.load(), next);
    EXPECT_EQ(directoryEntryNames(AppPaths::applicationSupport()), std::vector<std::string>{"telemetry.json"});
}

TEST_F(TelemetryStoreTest, TheEmptyFileHasExactlyThreeKeysAndOptionalsStayOut) {
    ASSERT_TRUE(store.save(TelemetryFile{}).has_value());
    EXPECT_EQ(*parseJSON(readFile(store.url())), JSON::parse(R"({"v":1,"days":[],"running":false})"));

    TelemetryFile withEmptyExits;
    withEmptyExits.exits = std::vector<ExitRecord>{};
    ASSERT_TRUE(store.save(withEmptyExits).has_value());
    EXPECT_EQ(*parseJSON(readFile(store.url())), JSON::parse(R"({"v":1,"days":[],"running":false,"exits":[]})"));
    EXPECT_EQ(store.load(), withEmptyExits);

    // A file without the optional keys loads with them absent; stopUntil keeps its fraction.
    writeFile(store.url(), R"({"v":1,"days":[],"running":true,"stopUntil":1700000000.5,"unknown":{"x":1}})");
    TelemetryFile expected;
    expected.running = true;
    expected.stopUntil = Date::fromUnix(1700000000.5);
    EXPECT_EQ(store.load(), expected);
    EXPECT_EQ(store.load().stopUntil->timeIntervalSince1970(), 1700000000.5);
}

TEST_F(TelemetryStoreTest, AnythingUnreadableLoadsAsTheEmptyFileAndStaysUntilTheNextSave) {
    const std::string valid = validText();
    JSON badExit = *parseJSON(valid);
    badExit["exits"].push_back(JSON::parse(R"({"id":"1","day":"2025-03-14"})"));
    JSON otherVersion = *parseJSON(valid);
    otherVersion["v"] = 2;
    JSON noRunning = *parseJSON(valid);
    noRunning.erase("running");
    JSON badDay = *parseJSON(valid);
    badDay["days"][0].erase("errors");
    struct Case {
        std::string description;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{\"v\":1,"},
        {"an array", "[]"},
        {"another version", *encodeJSON(otherVersion)},
        {"without running", *encodeJSON(noRunning)},
        {"one bad exit record", *encodeJSON(badExit)},
        {"one bad day", *encodeJSON(badDay)},
        {"nested too deep", std::string(100, '[') + std::string(100, ']')},
    };
    for (const auto& c : cases) {
        writeFile(store.url(), c.bytes);
        EXPECT_EQ(store.load(), TelemetryFile{}) << c.description;
        EXPECT_EQ(readFile(store.url()), c.bytes) << c.description;
    }
    writeFile(store.url(), valid);
    EXPECT_EQ(store.load(), sampleFile());
}

TEST_F(TelemetryStoreTest, LinksForeignFilesAndOversizedFilesAreNotRead) {
    TempFolder elsewhere;
    const auto target = elsewhere / "telemetry.json";
    writeFile(target, validText());
    fs::create_directories(AppPaths::applicationSupport());
    fs::create_symlink(target, store.url());
    EXPECT_EQ(store.load(), TelemetryFile{});
    // Saving never writes through the link.
    EXPECT_FALSE(store.save(TelemetryFile{}).has_value());
    EXPECT_EQ(readFile(target), validText());
    fs::remove(store.url());

    fs::create_directory(store.url());
    EXPECT_EQ(store.load(), TelemetryFile{});
    fs::remove(store.url());

    writeFile(store.url(), validText());
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(store.url().c_str(), otherUserID(), static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(store.load(), TelemetryFile{});
        ASSERT_EQ(::chown(store.url().c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    }
    EXPECT_EQ(store.load(), sampleFile());

    // Over 1 MiB: white space after a valid document still makes it too large to read.
    writeFile(store.url(), validText() + std::string(TelemetryStore::maxFileBytes, ' '));
    EXPECT_EQ(store.load(), TelemetryFile{});
}

TEST_F(TelemetryStoreTest, SaveRefusesANonFiniteValueAndLeavesTheFileAlone) {
    ASSERT_TRUE(store.save(sampleFile()).has_value());
    const std::string before = readFile(store.url());
    TelemetryFile bad = sampleFile();
    bad.days[0].settings->textSpeed = std::numeric_limits<double>::infinity();
    const auto saved = store.save(bad);
    ASSERT_FALSE(saved.has_value());
    EXPECT_NE(saved.error().find("left unchanged"), std::string::npos) << saved.error();
    EXPECT_EQ(readFile(store.url()), before);
}

TEST_F(TelemetryStoreTest, RemoveDeletesTheFileAndReportsAMissingOne) {
    ASSERT_TRUE(store.save(TelemetryFile{}).has_value());
    EXPECT_TRUE(store.remove().has_value());
    EXPECT_FALSE(fs::exists(store.url()));
    EXPECT_FALSE(store.remove().has_value());
}
