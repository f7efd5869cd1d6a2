#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "VazadarPlatform/Base/Base64.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Kind = UpdateError::Kind;
using Classification = UpdateSigningIdentity::RequirementClassification;

std::string keyText(const Ed25519Key& key) { return base64Encode(key.publicKey()); }

UpdateFailure identity(Kind kind) { return UpdateError::of(kind); }

TEST(UpdateSigningIdentityTest, ASignedTreeNamesItsPinnedRequirement) {
    testing::TempFolder folder("vz-identity");
    const fs::path tree = folder / "Vazadar";
    testing::makeInstallTree(tree, "1.4.0");
    const std::string expected = "identifier \"com.vazadar.app\" and key \"" + keyText(testing::releaseKey()) + "\"";
    EXPECT_EQ(UpdateSigningIdentity::requirement(tree), expected);
    EXPECT_TRUE(UpdateSigningIdentity::verifyReplacement(tree, expected).has_value());
    EXPECT_TRUE(UpdateSigningIdentity::hasCertificates(tree));
}

TEST(UpdateSigningIdentityTest, TamperedTreesFail) {
    const std::string requirement = "identifier \"com.vazadar.app\" and key \"" + keyText(testing::releaseKey()) + "\"";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> tamper;
        UpdateFailure expected;
    };
    const Case cases[] = {
        {"extra file", [](const fs::path& t) { testing::writeFile(t / "share" / "vazadar" / "extra", "x"); }, identity(Kind::differentSigningIdentity)},
        {"missing file", [](const fs::path& t) { fs::remove(t / "share" / "vazadar" / "notes.txt"); }, identity(Kind::differentSigningIdentity)},
        {"changed byte", [](const fs::path& t) { testing::writeFile(t / "bin" / "vazadar", "#!/bin/sh\necho 1.4.1\n", fs::perms(0755)); },
         identity(Kind::differentSigningIdentity)},
        {"changed mode", [](const fs::path& t) { fs::permissions(t / "share" / "vazadar" / "notes.txt", fs::perms(0666)); },
         identity(Kind::differentSigningIdentity)},
        {"a link", [](const fs::path& t) { fs::create_symlink("/etc/passwd", t / "share" / "vazadar" / "link"); }, identity(Kind::differentSigningIdentity)},
        {"another key", [](const fs::path& t) { EXPECT_TRUE(CodeManifest::sign(t, testing::otherKey()).has_value()); },
         identity(Kind::differentSigningIdentity)},
        {"no manifest", [](const fs::path& t) { fs::remove_all(t / "META"); testing::writeFile(t / "META" / "app.json", R"({"identifier":"com.vazadar.app"})"); },
         identity(Kind::unstableIdentity)},
        {"setuid file", [](const fs::path& t) { ::chmod((t / "bin" / "vazadar").c_str(), 04755); }, identity(Kind::differentSigningIdentity)},
    };
    for (const auto& c : cases) {
        testing::TempFolder folder("vz-tamper");
        const fs::path tree = folder / "Vazadar";
        testing::makeInstallTree(tree, "1.4.0");
        c.tamper(tree);
        auto verified = UpdateSigningIdentity::verifyReplacement(tree, requirement);
        ASSERT_FALSE(verified.has_value()) << c.name;
        EXPECT_EQ(verified.error(), c.expected) << c.name;
    }
    testing::TempFolder folder("vz-unsigned");
    testing::makeInstallTree(folder / "Vazadar", "1.4.0", nullptr);
    EXPECT_EQ(UpdateSigningIdentity::requirement(folder / "Vazadar").error(), identity(Kind::unstableIdentity));
    EXPECT_EQ(UpdateSigningIdentity::verifyReplacement(folder / "Vazadar", "not a requirement").error(),
              UpdateFailure(UpdateError::invalid("Cannot inspect the replacement signing identity")));
}

TEST(UpdateSigningIdentityTest, RequirementClassification) {
    const std::string key = keyText(testing::releaseKey());
    struct Case {
        std::string text;
        bool signedTree;
        Classification expected;
    };
    const Case cases[] = {
        {"identifier \"com.vazadar.app\" and key \"" + key + "\"", false, Classification::stable},
        {"identifier \"com.vazadar.app\" and key \"" + key.substr(1) + "\"", false, Classification::differentSigningIdentity},
        {"identifier \"com.vazadar.app\" and key \"" + key + "\" or anything", false, Classification::differentSigningIdentity},
        {"identifier \"com.other.app\" and key \"" + key + "\"", true, Classification::differentSigningIdentity},
        {"identifier \"com.other.app\" and key \"" + key + "\"", false, Classification::adHocOrUnsigned},
        {"", false, Classification::adHocOrUnsigned},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateSigningIdentity::classify(c.text, c.signedTree), c.expected) << c.text;
    EXPECT_EQ(UpdateSigningIdentity::acceptedRequirements(cases[0].text), std::vector<std::string>{cases[0].text});
    EXPECT_TRUE(UpdateSigningIdentity::acceptedRequirements(cases[1].text).empty());
    EXPECT_EQ(UpdateSigningIdentity::pinnedLeafIdentifier(cases[0].text), "com.vazadar.app");
}

TEST(UpdateSigningIdentityTest, ABuildTreeIsUnstable) {
    // The test program itself runs from a build tree: no signed manifest.
    EXPECT_EQ(UpdateSigningIdentity::running().error(), identity(Kind::unstableIdentity));
}

}  // namespace
}  // namespace vazadar
