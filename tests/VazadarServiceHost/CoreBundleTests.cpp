#include "VazadarServiceHost/Runtime/CoreBundle.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

TEST(CoreBundleTest, AnInstalledHelperTakesItsPrefixsScriptOnly) {
    testing::TempFolder temp{"vz-bundle"};
    const auto prefix = temp / "prefix";
    const auto helper = prefix / "libexec" / "vazadar" / "vazadar-services";
    const auto resources = temp / "resources";
    testing::writeFile(resources / "vazadar-core.js", "// shared");
    const auto missing = CoreRuntimeError::of(CoreRuntimeError::Kind::bundleResourceMissing);

    EXPECT_EQ(CoreBundle::locate(helper, resources), std::unexpected(missing));
    testing::writeFile(prefix / "share" / "vazadar" / "vazadar-core.js", "// installed");
    EXPECT_EQ(CoreBundle::locate(helper, resources), prefix / "share" / "vazadar" / "vazadar-core.js");

    // Anywhere else: the shared resources folder.
    EXPECT_EQ(CoreBundle::locate(temp / "build" / "vazadar-services", resources), resources / "vazadar-core.js");
    EXPECT_EQ(CoreBundle::locate(prefix / "bin" / "vazadar-services", resources), resources / "vazadar-core.js");
    EXPECT_EQ(CoreBundle::locate(fs::path(), resources), resources / "vazadar-core.js");
    EXPECT_EQ(CoreBundle::locate(temp / "build" / "vazadar-services", temp / "elsewhere"), std::unexpected(missing));
    EXPECT_EQ(CoreBundle::locate(fs::path(), fs::path()), std::unexpected(missing));
    EXPECT_EQ(missing.description(), "vazadar-core.js is missing from the host target's resources");
}

TEST(CoreBundleTest, HelpersFindTheirPrefixFromLibexec) {
    EXPECT_EQ(AppPaths::helperInstallPrefix("/opt/v/libexec/vazadar/vazadar-services"), fs::path("/opt/v"));
    EXPECT_EQ(AppPaths::helperInstallPrefix("/opt/v/bin/vazadar"), std::nullopt);
    EXPECT_EQ(AppPaths::helperInstallPrefix("/opt/v/libexec/vazadar-services"), std::nullopt);
    EXPECT_EQ(AppPaths::helperInstallPrefix("/opt/v/lib/vazadar/vazadar-services"), std::nullopt);
}

}  // namespace
}  // namespace vazadar
