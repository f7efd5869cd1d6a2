// The control token and adapter discovery files on disk: exact bytes, owner-only folders and
// files, refusals that leave the entry alone, and removal only of what is still ours.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Adapter/AdapterAPIDiscovery.hpp"
#include "VazadarSessions/Adapter/ControlTokenFile.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

const std::string token(64, 'a');

uint32_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ControlTokenFileTest, TokensComeOnlyFromTheSecureSource) {
    auto token = ControlTokenFile::makeToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(token, ControlTokenFile::makeToken());

    auto counting = [](std::span<unsigned char> out) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(i * 9);
        return true;
    };
    EXPECT_EQ(ControlTokenFile::makeToken(counting).value().substr(0, 8), "0009121b");
    // A failing source gives no token at all, never one from a weaker generator.
    EXPECT_FALSE(ControlTokenFile::makeToken([](std::span<unsigned char>) { return false; }));
}

TEST(ControlTokenFileTest, LivesBesideTheHookSocket) {
    EXPECT_EQ(ControlTokenFile::fileURL("/home/u/.local/share/Vazadar/run/hooks.sock"),
              fs::path("/home/u/.local/share/Vazadar/run/control.token"));
}

TEST(ControlTokenFileTest, WritesOwnerOnlyIntoAFolderOfItsOwn) {
    TempFolder home("vztok");
    const fs::path run = home / "app" / "run";
    const fs::path file = run / "control.token";
    ASSERT_TRUE(ControlTokenFile::write(token, file, {home / "app"}));
    EXPECT_EQ(testing::readFile(file), token);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(run), 0700u);
    EXPECT_EQ(modeOf(home / "app"), 0700u);
    // Replaced atomically; nothing of the temp file is left.
    const std::string second(64, 'b');
    ASSERT_TRUE(ControlTokenFile::write(second, file, {home / "app"}));
    EXPECT_EQ(testing::readFile(file), second);
    EXPECT_EQ(entries(run), std::vector<std::string>{"control.token"});
}

struct FolderCase {
    std::string name;
    std::function<void(const fs::path& dir)> prepare;  // the folder that holds the file
    bool own;                                           // one of the application's folders
    std::optional<std::string> error;                   // the line after the folder's path
    uint32_t modeAfter;
};

TEST(ControlTokenFileTest, SetsOwnerOnlyModeOnlyOnItsOwnFoldersAndRefusesWritableOthers) {
    const std::vector<FolderCase> cases = {
        {"own folder opened up", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0755); }, true,
         std::nullopt, 0700},
        {"own folder writable by the group", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0775); },
         true, std::nullopt, 0700},
        // A home folder or one the user named keeps its mode.
        {"other folder readable by all", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0755); },
         false, std::nullopt, 0755},
        {"other folder writable by the group", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0775); },
         false, " can be written by other users", 0775},
        {"other folder writable by all", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0757); },
         false, " can be written by other users", 0757},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root("vztok");
        const fs::path dir = root / "folder";
        c.prepare(dir);
        const fs::path file = dir / "control.token";
        auto written = ControlTokenFile::write(token, file, c.own ? std::vector<fs::path>{dir} : std::vector<fs::path>{});
        if (c.error) {
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().discoveryFile, dir.string() + *c.error);
            EXPECT_FALSE(fs::exists(file));
        } else {
            ASSERT_TRUE(written) << written.error().discoveryFile;
            EXPECT_EQ(testing::readFile(file), token);
        }
        EXPECT_EQ(modeOf(dir), c.modeAfter);
    }
}

TEST(ControlTokenFileTest, RefusesLinksAndOtherEntriesAndLeavesThemAlone) {
    TempFolder root("vztok");
    const fs::path real = root / "real";
    fs::create_directory(real);
    testing::writeFile(real / "control.token", "theirs");

    // The folder is a link.
    const fs::path linked = root / "linked";
    fs::create_directory_symlink(real, linked);
    auto throughLink = ControlTokenFile::write(token, linked / "control.token", {root.path()});
    ASSERT_FALSE(throughLink);
    EXPECT_EQ(throughLink.error().discoveryFile, linked.string() + " is not a directory owned by this user");
    EXPECT_EQ(testing::readFile(real / "control.token"), "theirs");

    // The target is a link or a folder.
    const fs::path dir = root / "run";
    fs::create_directory(dir);
    fs::create_symlink(real / "control.token", dir / "control.token");
    auto ontoLink = ControlTokenFile::write(token, dir / "control.token", {root.path()});
    ASSERT_FALSE(ontoLink);
    EXPECT_EQ(ontoLink.error().discoveryFile, (dir / "control.token").string() + " exists and is not a regular file");
    EXPECT_TRUE(fs::is_symlink(dir / "control.token"));
    EXPECT_EQ(testing::readFile(real / "control.token"), "theirs");

    fs::create_directory(dir / "other.token");
    auto ontoFolder = ControlTokenFile::write(token, dir / "other.token", {root.path()});
    ASSERT_FALSE(ontoFolder);
    EXPECT_TRUE(fs::is_directory(dir / "other.token"));
}

TEST(ControlTokenFileTest, RefusesAFolderOfAnotherUser) {
    if (effectiveUserID() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    TempFolder root("vztok");
    const fs::path dir = root / "foreign";
    fs::create_directory(dir);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    auto written = ControlTokenFile::write(token, dir / "control.token", {root.path()});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().discoveryFile, dir.string() + " is not a directory owned by this user");
    EXPECT_EQ(written.error().description(),
              "The adapter API discovery file could not be written: " + dir.string() + " is not a directory owned by this user");
}

TEST(ControlTokenFileTest, RemovesTheFileOnlyWhileItStillHoldsOurToken) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& file, const fs::path& elsewhere)> prepare;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"ours", [](const fs::path& f, const fs::path&) { testing::writeFile(f, token); }, true},
        {"another instance's token", [](const fs::path& f, const fs::path&) { testing::writeFile(f, std::string(64, 'c')); },
         false},
        {"ours with a line feed", [](const fs::path& f, const fs::path&) { testing::writeFile(f, token + "\n"); }, false},
        {"a link to a file with our token",
         [](const fs::path& f, const fs::path& elsewhere) {
             testing::writeFile(elsewhere, token);
             fs::create_symlink(elsewhere, f);
         },
         false},
        {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root("vztok");
        const fs::path file = root / "control.token";
        const fs::path elsewhere = root / "elsewhere";
        c.prepare(file, elsewhere);
        ControlTokenFile::remove(file, token);
        EXPECT_EQ(!fs::exists(fs::symlink_status(file)), c.removed);
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(testing::readFile(elsewhere), token);
        }
    }
    // Nothing there: nothing happens.
    TempFolder empty("vztok");
    ControlTokenFile::remove(empty / "control.token", token);
}

TEST(AdapterAPIDiscoveryTest, LocationComesFromTheVariableUnlessEmpty) {
    const fs::path support = "/home/u/.local/share/Vazadar";
    EXPECT_EQ(AdapterAPIDiscovery::fileURL(std::nullopt, support), support / "adapter-api.json");
    EXPECT_EQ(AdapterAPIDiscovery::fileURL(std::string(), support), support / "adapter-api.json");
    EXPECT_EQ(AdapterAPIDiscovery::fileURL(std::string("/tmp/x/api.json"), support), fs::path("/tmp/x/api.json"));

    testing::ScopedEnvironment environment("VAZADAR_API_FILE", "/srv/adapters/api.json");
    EXPECT_EQ(AdapterAPIDiscovery::fileURL(), fs::path("/srv/adapters/api.json"));
}

TEST(AdapterAPIDiscoveryTest, WritesTheDocumentAndRemovesItOnlyWithItsToken) {
    auto bytes = AdapterAPIDiscovery::write("/run/user/1000/vazadar/hooks.sock", "tok_-en", 4242);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              R"({"api":1,"basePath":"/a/v1","pid":4242,"socketPath":"/run/user/1000/vazadar/hooks.sock","token":"tok_-en"})");

    // A folder the user named through the variable is created owner-only.
    TempFolder root("vzapi");
    const fs::path file = root / "named" / "api.json";
    ASSERT_TRUE(AdapterAPIDiscovery::publish(file, "/tmp/s.sock", "mine", 7, {}));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(root / "named"), 0700u);

    AdapterAPIDiscovery::removeIfCurrent(file, "another");
    EXPECT_TRUE(fs::exists(file));
    testing::writeFile(root / "named" / "broken.json", "{\"token\":");
    AdapterAPIDiscovery::removeIfCurrent(root / "named" / "broken.json", "mine");
    EXPECT_TRUE(fs::exists(root / "named" / "broken.json"));
    AdapterAPIDiscovery::removeIfCurrent(file, "mine");
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace vazadar
