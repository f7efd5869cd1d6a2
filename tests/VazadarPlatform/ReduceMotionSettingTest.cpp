// Reduce motion from compiled GSettings schemas in a folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/System/ReduceMotionSetting.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

std::string schemaWith(const std::string& keys) {
    return "<schemalist><schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">" + keys +
           "</schema></schemalist>";
}

struct SchemaCase {
    std::string name;
    std::optional<std::string> schema;  // none: no schema at all
    bool reduceMotion;
};

TEST(ReduceMotionSettingTest, ReadsEnableAnimationsWhenTheSchemaHasIt) {
    if (std::system("command -v glib-compile-schemas >/dev/null 2>&1") != 0) GTEST_SKIP() << "glib-compile-schemas is missing";
    // Defaults only, never the user's own settings.
    testing::ScopedEnvironment memory("GSETTINGS_BACKEND", "memory");
    const std::vector<SchemaCase> cases = {
        {"animations on", schemaWith("<key name=\"enable-animations\" type=\"b\"><default>true</default></key>"), false},
        {"animations off", schemaWith("<key name=\"enable-animations\" type=\"b\"><default>false</default></key>"), true},
        {"no such key", schemaWith("<key name=\"cursor-size\" type=\"i\"><default>24</default></key>"), false},
        {"key of another type", schemaWith("<key name=\"enable-animations\" type=\"s\"><default>'no'</default></key>"),
         false},
        {"no schema", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder("vzschema");
        if (c.schema) {
            testing::writeFile(folder / "org.gnome.desktop.interface.gschema.xml", *c.schema);
            const std::string compile = "glib-compile-schemas '" + folder.string() + "'";
            ASSERT_EQ(std::system(compile.c_str()), 0);
        }
        EXPECT_EQ(ReduceMotionSetting::current(folder.path()), c.reduceMotion);
    }
}

}  // namespace
}  // namespace vazadar
