// Light or dark from compiled GSettings schemas in a folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/System/ColorSchemeSetting.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

// The desktop's own shape of the key: an enumeration.
std::string schemaWithScheme(const std::string& defaultValue) {
    return "<schemalist><enum id=\"org.gnome.desktop.GDesktopColorScheme\"><value nick=\"default\" value=\"0\"/>"
           "<value nick=\"prefer-dark\" value=\"1\"/><value nick=\"prefer-light\" value=\"2\"/></enum>"
           "<schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">"
           "<key name=\"color-scheme\" enum=\"org.gnome.desktop.GDesktopColorScheme\"><default>'" +
           defaultValue + "'</default></key></schema></schemalist>";
}

TEST(ColorSchemeSettingTest, DarkUnlessTheDesktopAsksForLight) {
    if (std::system("command -v glib-compile-schemas >/dev/null 2>&1") != 0) GTEST_SKIP() << "glib-compile-schemas is missing";
    testing::ScopedEnvironment memory("GSETTINGS_BACKEND", "memory");
    struct Case {
        std::string name;
        std::optional<std::string> schema;
        bool dark;
    };
    const std::vector<Case> cases = {
        {"prefer dark", schemaWithScheme("prefer-dark"), true},
        {"prefer light", schemaWithScheme("prefer-light"), false},
        {"the desktop's default", schemaWithScheme("default"), false},
        {"no such key",
         "<schemalist><schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">"
         "<key name=\"cursor-size\" type=\"i\"><default>24</default></key></schema></schemalist>",
         true},
        {"key of another type",
         "<schemalist><schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">"
         "<key name=\"color-scheme\" type=\"b\"><default>false</default></key></schema></schemalist>",
         true},
        {"no schema", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder("vzscheme");
        if (c.schema) {
            testing::writeFile(folder / "org.gnome.desktop.interface.gschema.xml", *c.schema);
            const std::string compile = "glib-compile-schemas '" + folder.string() + "'";
            ASSERT_EQ(std::system(compile.c_str()), 0);
        }
        EXPECT_EQ(ColorSchemeSetting::prefersDark(folder.path()), c.dark);
    }
}

}  // namespace
}  // namespace vazadar
