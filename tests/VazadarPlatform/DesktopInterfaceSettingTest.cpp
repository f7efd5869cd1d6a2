// The desktop's interface settings (reduce motion, light or dark) from compiled GSettings
// schemas in a folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/System/ColorSchemeSetting.hpp"
#include "VazadarPlatform/System/ReduceMotionSetting.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

std::string schemaWith(const std::string& keys, const std::string& enums = "") {
    return "<schemalist>" + enums +
           "<schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">" + keys +
           "</schema></schemalist>";
}

// The desktop's own shape of the colour scheme: an enumeration.
std::string schemeSchema(const std::string& defaultValue) {
    return schemaWith("<key name=\"color-scheme\" enum=\"org.gnome.desktop.GDesktopColorScheme\"><default>'" +
                          defaultValue + "'</default></key>",
                      "<enum id=\"org.gnome.desktop.GDesktopColorScheme\"><value nick=\"default\" value=\"0\"/>"
                      "<value nick=\"prefer-dark\" value=\"1\"/><value nick=\"prefer-light\" value=\"2\"/></enum>");
}

struct SchemaCase {
    std::string name;
    std::optional<std::string> schema;  // none: no schema at all
    bool expected;
};

// Runs `read` over each case's schemas, compiled into a folder of their own.
template <class Read>
void check(const std::vector<SchemaCase>& cases, Read read) {
    if (std::system("command -v glib-compile-schemas >/dev/null 2>&1") != 0) GTEST_SKIP() << "glib-compile-schemas is missing";
    // Defaults only, never the user's own settings.
    testing::ScopedEnvironment memory("GSETTINGS_BACKEND", "memory");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder("vzschema");
        if (c.schema) {
            testing::writeFile(folder / "org.gnome.desktop.interface.gschema.xml", *c.schema);
            const std::string compile = "glib-compile-schemas '" + folder.string() + "'";
            ASSERT_EQ(std::system(compile.c_str()), 0);
        }
        EXPECT_EQ(read(folder.path()), c.expected);
    }
}

TEST(ReduceMotionSettingTest, ReadsEnableAnimationsWhenTheSchemaHasIt) {
    check({{"animations on", schemaWith("<key name=\"enable-animations\" type=\"b\"><default>true</default></key>"), false},
           {"animations off", schemaWith("<key name=\"enable-animations\" type=\"b\"><default>false</default></key>"), true},
           {"no such key", schemaWith("<key name=\"cursor-size\" type=\"i\"><default>24</default></key>"), false},
           {"key of another type", schemaWith("<key name=\"enable-animations\" type=\"s\"><default>'no'</default></key>"),
            false},
           {"no schema", std::nullopt, false}},
          [](const std::filesystem::path& folder) { return ReduceMotionSetting::current(folder); });
}

TEST(ColorSchemeSettingTest, DarkUnlessTheDesktopAsksForLight) {
    check({{"prefer dark", schemeSchema("prefer-dark"), true},
           {"prefer light", schemeSchema("prefer-light"), false},
           {"the desktop's default", schemeSchema("default"), false},
           {"no such key", schemaWith("<key name=\"cursor-size\" type=\"i\"><default>24</default></key>"), true},
           {"key of another type", schemaWith("<key name=\"color-scheme\" type=\"b\"><default>false</default></key>"), true},
           {"no schema", std::nullopt, true}},
          [](const std::filesystem::path& folder) { return ColorSchemeSetting::prefersDark(folder); });
}

}  // namespace
}  // namespace vazadar
