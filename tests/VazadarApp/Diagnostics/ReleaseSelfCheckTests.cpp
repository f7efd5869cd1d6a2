// The release self-check: in process with a stand-in identity probe, and as the real program
// installed into a temporary prefix whose resources miss one file or another.
#include <gtest/gtest.h>

#include <sstream>

#include "Vazadar/VazadarApp/Diagnostics/ReleaseSelfCheck.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarUpdates/Identity/CodeManifest.hpp"
#include "VazadarUpdates/State/UpdateError.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TempHome.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

const fs::path kSourceResources = vazadar::testing::sourceDir() / "resources";

std::optional<fs::path> shippedFonts() {
    for (const char* variable : {"VAZADAR_FONT_DIR", "VAZADAR_FONTS_DIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value && RenderResources::hasShippedFonts(value)) return fs::path(value);
    }
    auto cache = fontCacheDirectory();
    if (cache && RenderResources::hasShippedFonts(*cache)) return cache;
    return std::nullopt;
}

TEST(ReleaseSelfCheck, ReportsTheIdentityVerdictAfterTheContentChecks) {
    const auto fonts = shippedFonts();
    if (!fonts) GTEST_SKIP() << "the shipped fonts are not installed (scripts/install-deps)";
    testing::TempHome home;
    home.setVar("VAZADAR_FONT_DIR", fonts->string());
    const std::string okLine = "self-check ok " + AgentDescriptor::applicationVersion() + " 0\n";

    struct Case {
        const char* name;
        ReleaseSelfCheck::IdentityProbe probe;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"stable", [] { return std::expected<void, std::string>(); }, 0, "self-check update-identity stable\n" + okLine},
        {"probe fails", [] { return std::expected<void, std::string>(std::unexpect, "not signed"); }, 1,
         "self-check update-identity unstable: not signed\n"},
        {"running build", nullptr, 1,
         "self-check update-identity unstable: " + UpdateError::of(UpdateError::Kind::unstableIdentity).description() + "\n"},
    };
    for (const auto& c : cases) {
        SelfCheckDefaults defaults;
        std::ostringstream out, err;
        EXPECT_EQ(ReleaseSelfCheck::runAndReport(defaults, c.probe, out, err), c.status) << c.name;
        EXPECT_EQ(out.str(), c.out) << c.name;
        EXPECT_EQ(err.str().find("self-check failed"), std::string::npos) << c.name << ": " << err.str();
        EXPECT_TRUE(defaults.object("keypadTheme")) << "the controller registered the defaults";
    }
}

TEST(ReleaseSelfCheck, FailureDescriptions) {
    using Failure = ReleaseSelfCheck::Failure;
    EXPECT_EQ(Failure{Failure::ProviderIcons{4}}.description(), "provider icons expected 5, got 4");
    EXPECT_EQ(Failure{Failure::CharacterScene{"ember"}}.description(), "bundled character scene ember.json did not load");
    EXPECT_EQ(Failure{Failure::FontsNotBundled{}}.description(), "bundled Google Sans Flex/Code did not register");
    EXPECT_EQ(Failure{Failure::SettingsNotLoaded{}}.description(), "settings did not load");
}

// The program copied into <root>/bin with <root>/share/vazadar assembled from the shipped resources,
// less the ones a case leaves out.
class InstalledProgram {
public:
    // With `key`, the tree is signed and its fonts are copies (a signed tree holds no links).
    InstalledProgram(const fs::path& fonts, const std::vector<std::string>& leftOut, const Ed25519Key* key = nullptr) {
        fs::create_directories(root_ / "bin");
        fs::copy_file(vazadar::testing::vazadarProgram(), root_ / "bin" / "vazadar");
        const fs::path share = root_ / "share" / "vazadar";
        // Icons and scenes are read only from regular files; the fonts may be links.
        auto place = [&](const fs::path& from, const std::string& as, bool copy) {
            if (std::find(leftOut.begin(), leftOut.end(), as) != leftOut.end()) return;
            fs::create_directories((share / as).parent_path());
            if (copy) fs::copy_file(from, share / as);
            else fs::create_symlink(from, share / as);
        };
        for (const auto& file : fs::directory_iterator(kSourceResources / "Icons"))
            place(file.path(), "Icons/" + file.path().filename().string(), true);
        for (const auto& file : fs::directory_iterator(kSourceResources / "Characters"))
            place(file.path(), "Characters/" + file.path().filename().string(), true);
        for (const auto& file : fs::directory_iterator(fonts))
            place(file.path(), "Fonts/" + file.path().filename().string(), key != nullptr);
        fs::create_directories(share / "Fonts");
        fs::create_directories(home_);
        if (key) {
            testing::writeFile(root_ / "META" / "app.json", R"({"identifier":"com.vazadar.app","version":"1.0.0","build":"1"})");
            EXPECT_TRUE(CodeManifest::sign(root_, *key).has_value());
        }
    }

    std::expected<ProcessOutput, ProcessRunnerError> run() const {
        ProcessRunRequest request;
        request.executable = root_ / "bin" / "vazadar";
        request.arguments = {"--release-self-check"};
        const std::string home = home_.string();
        request.environment = std::map<std::string, std::string>{
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_STATE_HOME", home + "/state"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"XDG_RUNTIME_DIR", home + "/run"},
            {"VAZADAR_FONT_CACHE", home + "/no-fonts"},
            {"PATH", "/usr/bin:/bin"},
            {"QT_QPA_PLATFORM", "offscreen"},
        };
        request.timeout = testing::neverTimesOut;
        return ProcessRunner::runBlocking(request);
    }

private:
    TempFolder folder_{"vzself"};
    fs::path root_ = folder_.path() / "Vazadar";
    fs::path home_ = folder_.path() / "home";
};

TEST(ReleaseSelfCheck, TheProgramNamesTheFirstMissingResource) {
    const auto fonts = shippedFonts();
    if (!fonts) GTEST_SKIP() << "the shipped fonts are not installed (scripts/install-deps)";
    const std::string fontFile = "Fonts/" + std::string(RenderResources::requiredFontFiles[0]);
    struct Case {
        std::vector<std::string> leftOut;
        int status;
        std::string out;
        std::string failure;  // the last line of standard error
    };
    const Case cases[] = {
        // A copy without a signed manifest has no identity to confirm.
        {{}, 1, "self-check update-identity unstable: " + UpdateError::of(UpdateError::Kind::unstableIdentity).description() + "\n", ""},
        {{"Icons/codex.png"}, 1, "", "vazadar: self-check failed: provider icons expected 5, got 4\n"},
        {{"Icons/codex.png", "Icons/zcode.png"}, 1, "", "vazadar: self-check failed: provider icons expected 5, got 3\n"},
        {{"Characters/ember.json"}, 1, "", "vazadar: self-check failed: bundled character scene ember.json did not load\n"},
        {{"Characters/ember.json", "Characters/dew.json"}, 1, "",
         "vazadar: self-check failed: bundled character scene dew.json did not load\n"},
        {{fontFile, "Icons/codex.png"}, 1, "", "vazadar: self-check failed: bundled Google Sans Flex/Code did not register\n"},
    };
    for (const auto& c : cases) {
        const std::string label = c.leftOut.empty() ? "complete" : c.leftOut.front();
        InstalledProgram program(*fonts, c.leftOut);
        const auto output = program.run();
        ASSERT_TRUE(output.has_value()) << label;
        EXPECT_EQ(output->status, c.status) << label << ": " << output->stderr;
        EXPECT_EQ(output->stdout, c.out) << label;
        if (c.failure.empty()) {
            EXPECT_EQ(output->stderr.find("self-check failed"), std::string::npos) << label << ": " << output->stderr;
        } else {
            EXPECT_TRUE(output->stderr.ends_with(c.failure)) << label << ": " << output->stderr;
        }
    }
}

TEST(ReleaseSelfCheck, ATreeSignedWithItsManifestIsStable) {
    const auto fonts = shippedFonts();
    if (!fonts) GTEST_SKIP() << "the shipped fonts are not installed (scripts/install-deps)";
    const auto key = Ed25519Key::generate();
    ASSERT_TRUE(key.has_value());
    InstalledProgram program(*fonts, {}, &*key);
    const auto output = program.run();
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->status, 0) << output->stderr;
    EXPECT_TRUE(output->stdout.starts_with("self-check update-identity stable\n")) << output->stdout;
}

}  // namespace
}  // namespace vazadar
