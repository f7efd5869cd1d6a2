#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/ManagedPreferences.hpp"
#include "tests/support/TempHome.hpp"

using namespace vazadar;
using vazadar::testing::TempHome;
namespace fs = std::filesystem;

TEST(ManagedPreferencesTest, AbsentFileEnforcesNothing) {
    TempHome home;
    ManagedPreferences managed(home.root() / "etc" / "managed-preferences.json");
    EXPECT_FALSE(managed.isForced("vazadar.app.telemetryDisabled"));
    EXPECT_EQ(managed.lastError(), "");
}

TEST(ManagedPreferencesTest, ReadsForcedValues) {
    TempHome home;
    const fs::path file = home.root() / "managed.json";
    vazadar::testing::writeFile(file, R"({"vazadar.app.telemetryDisabled": true, "other": null})", std::filesystem::perms(0644));
    ManagedPreferences managed(file);
    EXPECT_TRUE(managed.isForced("vazadar.app.telemetryDisabled"));
    EXPECT_EQ(managed.value("vazadar.app.telemetryDisabled"), JSON(true));
    EXPECT_FALSE(managed.isForced("other"));
    EXPECT_FALSE(managed.isForced("missing"));
}

TEST(ManagedPreferencesTest, IgnoresUntrustworthyFiles) {
    TempHome home;
    const fs::path real = home.root() / "real.json";
    vazadar::testing::writeFile(real, R"({"k": 1})", std::filesystem::perms(0644));

    struct Case {
        const char* name;
        std::function<fs::path()> make;
    };
    const Case cases[] = {
        {"link", [&] { auto p = home.root() / "link.json"; fs::create_symlink(real, p); return p; }},
        {"fifo", [&] { auto p = home.root() / "fifo.json"; ::mkfifo(p.c_str(), 0644); return p; }},
        {"world-writable", [&] { auto p = home.root() / "open.json"; vazadar::testing::writeFile(p, R"({"k": 1})", std::filesystem::perms(0666)); return p; }},
        {"not an object", [&] { auto p = home.root() / "array.json"; vazadar::testing::writeFile(p, "[1]", std::filesystem::perms(0644)); return p; }},
        {"oversized", [&] { auto p = home.root() / "big.json"; vazadar::testing::writeFile(p, "{}", std::filesystem::perms(0644)); fs::resize_file(p, 2 * 1024 * 1024); return p; }},
    };
    for (const auto& c : cases) {
        ManagedPreferences managed(c.make());
        EXPECT_FALSE(managed.isForced("k")) << c.name;
        EXPECT_FALSE(managed.lastError().empty()) << c.name;
    }

    if (::geteuid() != 0) GTEST_SKIP() << "chown needs root";
    const fs::path foreign = home.root() / "foreign.json";
    vazadar::testing::writeFile(foreign, R"({"k": 1})", std::filesystem::perms(0644));
    ASSERT_EQ(::chown(foreign.c_str(), vazadar::testing::otherUserID(), static_cast<gid_t>(-1)), 0);
    ManagedPreferences managed(foreign);
    EXPECT_FALSE(managed.isForced("k"));
}
