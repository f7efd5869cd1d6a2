#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

TEST(SpawnLauncher, RunRootInTheCacheOnlyForServicesInsideTheHome) {
    testing::TempFolder temp{"vzr"};
    fs::create_directories(temp / "home" / "services");
    fs::create_directories(temp / "homeward" / "services");
    fs::create_directories(temp / "elsewhere" / "services");
    fs::create_directory_symlink(temp / "home", temp / "home-link");
    const fs::path cache = temp / "cache";
    struct Case {
        fs::path services;
        fs::path home;
        std::optional<fs::path> cache;
        fs::path expected;
    };
    const std::vector<Case> cases{
        {temp / "home" / "services", temp / "home", cache, cache / "com.vazadar.runs"},
        // Resolved: a home reached through a link still contains the services folder.
        {temp / "home" / "services", temp / "home-link", cache, cache / "com.vazadar.runs"},
        {temp / "home" / "services" / "", temp / "home", std::nullopt, temp / "home" / "runs"},
        {temp / "home" / "services", temp / "home", fs::path(), temp / "home" / "runs"},
        // A folder whose name only begins like the home is not inside it.
        {temp / "homeward" / "services", temp / "home", cache, temp / "homeward" / "runs"},
        {temp / "elsewhere" / "services", temp / "home", cache, temp / "elsewhere" / "runs"},
        // Not there yet: the standardised path decides.
        {temp / "home" / "new" / ".." / "later", temp / "home", cache, cache / "com.vazadar.runs"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpawnLauncher::runsRoot(c.services, c.home, c.cache), c.expected) << c.services;
}

}  // namespace
}  // namespace vazadar
