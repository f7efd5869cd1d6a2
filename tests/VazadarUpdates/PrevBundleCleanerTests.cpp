#include "VazadarUpdates/Install/PrevBundleCleaner.hpp"

#include <gtest/gtest.h>

#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/StandardErrorCapture.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

TEST(PrevBundleCleanerTest, RemovesOnlyProvenLeftovers) {
    testing::TempFolder folder("vz-prev");
    const fs::path dir = folder.path();
    const std::string stage = ".Vazadar-stage-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const std::string otherStage = ".Vazadar-stage-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f1";
    const std::string hiddenStage = ".Vazadar-stage-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F2";
    testing::makeInstallTree(dir / "Vazadar", "1.4.0", nullptr);
    testing::makeInstallTree(dir / "Vazadar.prev", "1.3.0", nullptr);
    testing::makeInstallTree(dir / "Vazadar.prev-2", "1.2.0", nullptr);
    testing::makeInstallTree(dir / "Vazadar.prevx", "1.2.0", nullptr);
    testing::makeInstallTree(dir / "Vazadar.prev-other", "1.2.0", nullptr, "com.other.app");
    testing::makeInstallTree(dir / stage / "Vazadar", "1.3.0", nullptr);
    testing::makeInstallTree(dir / otherStage / "Vazadar", "1.3.0", nullptr);
    testing::writeFile(dir / otherStage / ".hidden", "x");
    testing::makeInstallTree(dir / hiddenStage / "Other", "1.3.0", nullptr);
    fs::create_directory(dir / ".Vazadar-stage-abc");
    fs::create_directory_symlink(dir / stage, dir / ".Vazadar-stage-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3");

    const std::string log = testing::captureStandardError([&] { PrevBundleCleaner{dir, "Vazadar", "com.vazadar.app"}.run(); });
    EXPECT_NE(log.find("prev-clean: removed leftover Vazadar.prev\n"), std::string::npos) << log;
    EXPECT_NE(log.find("prev-clean: removed leftover Vazadar.prev-2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("prev-clean: removed legacy stage " + stage + "\n"), std::string::npos) << log;
    for (const char* gone : {"Vazadar.prev", "Vazadar.prev-2"}) EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    EXPECT_FALSE(fs::exists(dir / stage));
    for (const std::string& kept : {std::string("Vazadar"), std::string("Vazadar.prevx"), std::string("Vazadar.prev-other"), otherStage, hiddenStage,
                                    std::string(".Vazadar-stage-abc")})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(dir / ".Vazadar-stage-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3"));

    EXPECT_EQ(testing::captureStandardError([&] { PrevBundleCleaner{dir / "missing", "Vazadar", "com.vazadar.app"}.run(); }),
              "vazadar: prev-clean: cannot list " + (dir / "missing").string() + "\n");
}

}  // namespace
}  // namespace vazadar
