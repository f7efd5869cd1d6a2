#include "VazadarServiceHost/Spawn/SandboxProfile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using namespace SandboxProfile;
using testing::TempFolder;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

size_t count(const std::vector<std::string>& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

Roots roots(std::vector<std::string> denied, std::vector<std::string> executables, std::optional<std::string> proxy = std::nullopt,
            std::optional<OwnerTestAllowances> owner = std::nullopt) {
    return *Roots::make("/w", "/h", "/t", std::move(denied), std::move(executables), std::move(proxy), std::move(owner));
}

TEST(SandboxProfile, ReferenceRootsReproduceTheReferenceCopies) {
    for (Variant variant : {Variant::investigate, Variant::implement}) {
        const std::string name(toString(variant));
        const std::string text = render(variant, Roots::reference());
        EXPECT_EQ(text, testing::readFile(testing::sourceDir() / "resources" / "sandbox" / (name + ".sb"))) << name;
        EXPECT_TRUE(text.ends_with("(sibling runs keep separate temp trees, X1 g).\n"));
        EXPECT_FALSE(text.ends_with("\n\n"));
        const auto all = lines(text);
        EXPECT_EQ(all.size(), variant == Variant::investigate ? 109u : 112u);
        EXPECT_EQ(all[0], ";; Vazadar spawn sandbox profile - variant: " + name);
        EXPECT_EQ(count(all, "(allow network-outbound"), 1u);

        const auto owner = lines(render(variant, Roots::referenceWithOwnerTest()));
        EXPECT_EQ(owner.size(), variant == Variant::investigate ? 142u : 145u);
        EXPECT_EQ(count(owner, "(allow network-outbound"), 0u);
        EXPECT_EQ(count(owner, "(allow mach-lookup (global-name \"com.apple.SecurityServer\"))"), 1u);
        EXPECT_EQ(count(owner, "(allow network*)"), 1u);
        EXPECT_EQ(count(owner, "  (literal \"/Users/vazadar-reference/Library/Keychains/login.keychain-db\")"), 1u);
    }
    EXPECT_EQ(Roots::referenceWithOwnerTest().ownerTest()->metadataReadPaths,
              ancestorDirectories({"/Users/vazadar-reference/.local/share/claude/versions/2.1.284",
                                   "/Users/vazadar-reference/Library/Keychains/login.keychain-db",
                                   "/private/tmp/vazadar-sandbox-reference/workspace", "/private/tmp/vazadar-sandbox-reference/home",
                                   "/private/tmp/vazadar-sandbox-reference/tmp"}));
}

TEST(SandboxProfile, VariantsDifferOnlyInNameAndWorkspaceWrites) {
    const auto investigate = lines(render(Variant::investigate, Roots::reference()));
    auto implement = lines(render(Variant::implement, Roots::reference()));
    const auto at = std::find(implement.begin(), implement.end(), "(allow file-write*");
    ASSERT_NE(at, implement.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 3),
              (std::vector<std::string>{"(allow file-write*", "  (subpath \"/private/tmp/vazadar-sandbox-reference/workspace\")", ")"}));
    implement.erase(at, at + 3);
    for (size_t i = 2; i < investigate.size(); ++i) EXPECT_EQ(investigate[i], implement[i]) << i;

    EXPECT_EQ(variantFromString("implement"), Variant::implement);
    EXPECT_EQ(variantFromString("investigate"), Variant::investigate);
    EXPECT_EQ(variantFromString("Implement"), std::nullopt);
}

TEST(SandboxProfile, OptionalBlocksAndListOrder) {
    // No proxy, no executables, no denies.
    const auto bare = lines(render(Variant::investigate, roots({}, {})));
    auto configured = std::find(bare.begin(), bare.end(), ";; configured.");
    ASSERT_NE(configured, bare.end());
    EXPECT_EQ(*(configured + 1), "");
    EXPECT_EQ(*(configured + 2), ";; System roots: the runtime, its libraries and time zone data are");
    auto host = std::find(bare.begin(), bare.end(), ";; host resolves nothing through PATH).");
    ASSERT_NE(host, bare.end());
    EXPECT_EQ(*(host + 1), "(allow process-fork)");
    EXPECT_EQ(count(bare, "(allow process-exec"), 0u);
    auto readable = std::find(bare.begin(), bare.end(), ";; the user confirmed, readable so their dynamic libraries load.");
    EXPECT_EQ(*(readable + 1), "");
    auto deny = std::find(bare.begin(), bare.end(), "(deny file-read* file-write*");
    ASSERT_NE(deny, bare.end());
    EXPECT_EQ(*(deny + 1), ")");
    EXPECT_EQ(*(deny + 2), "");

    // Lists render sorted; duplicates stay.
    const auto sorted = lines(render(Variant::investigate, roots({"/z", "/a", "/a"}, {"/y", "/b"}, "/p.sock")));
    deny = std::find(sorted.begin(), sorted.end(), "(deny file-read* file-write*");
    EXPECT_EQ(std::vector<std::string>(deny + 1, deny + 5),
              (std::vector<std::string>{"  (subpath \"/a\")", "  (subpath \"/a\")", "  (subpath \"/z\")", ")"}));
    auto exec = std::find(sorted.begin(), sorted.end(), "(allow process-exec");
    EXPECT_EQ(std::vector<std::string>(exec + 1, exec + 4), (std::vector<std::string>{"  (subpath \"/b\")", "  (subpath \"/y\")", ")"}));
    EXPECT_EQ(count(sorted, "  (literal \"/p.sock\"))"), 1u);
}

TEST(SandboxProfile, OwnerTestTier) {
    const std::vector<std::string> empty = ownerTestTierLines({});
    ASSERT_EQ(empty.size(), 8u);
    EXPECT_EQ(empty[5], ";; The resolved provider binary / install tree: read and execute.");
    EXPECT_EQ(empty[6], ";; Legacy explicit provider credential files, read-only.");
    EXPECT_EQ(empty[7], "");

    const std::string security = "(allow mach-lookup (global-name \"com.apple.SecurityServer\"))";
    OwnerTestAllowances codex{{}, {"/opt/codex"}, {"/Users/u/.codex/auth.json"}, false};
    EXPECT_EQ(count(ownerTestTierLines(codex), security), 0u);
    OwnerTestAllowances keychains{{}, {}, {"/x/Library/Keychains/a", "/y/Library/Keychains/b"}, false};
    EXPECT_EQ(count(ownerTestTierLines(keychains), security), 1u);
    EXPECT_EQ(count(ownerTestTierLines(keychains), "(allow network*)"), 0u);
}

TEST(SandboxProfile, RootsRefuseAQuoteAnywhere) {
    EXPECT_FALSE(Roots::make("/w\"", "/h", "/t", {}, {}, std::nullopt, std::nullopt));
    EXPECT_FALSE(Roots::make("/w", "/h", "/t", {"/d\""}, {}, std::nullopt, std::nullopt));
    EXPECT_FALSE(Roots::make("/w", "/h", "/t", {}, {}, "/p\".sock", std::nullopt));
    EXPECT_FALSE(Roots::make("/w", "/h", "/t", {}, {}, std::nullopt, OwnerTestAllowances{{}, {}, {"/c\""}, false}));
    EXPECT_TRUE(Roots::make("/w", "/h", "/t", {}, {}, std::nullopt, OwnerTestAllowances{}));
}

TEST(SandboxProfile, PathArithmetic) {
    const std::vector<std::pair<std::string, std::string>> trees{
        {"/opt/tool/bin/x", "/opt/tool"},
        {"/opt/tool/Bin/x", "/opt/tool/Bin/x"},
        {"/usr/bin/git", "/usr"},
        {"/home/u/.local/share/claude/versions/2.1.284", "/home/u/.local/share/claude/versions/2.1.284"},
        {"/n/vendor/x86_64-unknown-linux-musl/bin/codex", "/n/vendor/x86_64-unknown-linux-musl"},
    };
    for (const auto& [executable, tree] : trees) EXPECT_EQ(installTreePath(executable), tree) << executable;

    EXPECT_EQ(ancestorDirectories({"/a/b/c", "//a//b/d/", "/a/x", "rel/y/z", "/only"}),
              (std::vector<std::string>{"/a", "/a/b", "/rel", "/rel/y"}));

    TempFolder temp{"vzsb"};
    const std::vector<std::string> system{"/usr/bin", "/bin", "/usr/sbin", "/sbin"};
    EXPECT_EQ(confirmedExecutableLocations(temp.string()), system);
    fs::create_directory(temp / "codex-path");
    std::vector<std::string> withCodex{(temp / "codex-path").string()};
    withCodex.insert(withCodex.end(), system.begin(), system.end());
    EXPECT_EQ(confirmedExecutableLocations(temp.string()), withCodex);
}

TEST(SandboxProfile, OwnerTestProvisioningLinksTheCredentialOnce) {
    TempFolder temp{"vzsb"};
    const std::string home = (temp / "real").string(), run = (temp / "run").string();
    const std::string config = run + "/home/.codex";
    auto provision = [&](const std::string& provider) {
        return provisionOwnerTest(provider, home + "/.local/bin/codex", home, run + "/home", config, run + "/workspace", run + "/tmp", true);
    };
    using Error = OwnerTestProvisioningError;
    EXPECT_EQ(provision("gemini").error(), (Error{Error::Kind::unknownProvider, "gemini", {}}));
    EXPECT_EQ(provision("codex").error(), (Error{Error::Kind::credentialMissing, home + "/.codex/auth.json", {}}));

    testing::writeFile(home + "/.codex/auth.json", "{}");
    for (int round = 0; round < 2; ++round) {
        auto allowances = provision("codex");
        ASSERT_TRUE(allowances) << round;
        EXPECT_EQ(fs::read_symlink(config + "/auth.json"), home + "/.codex/auth.json");
        EXPECT_EQ(allowances->providerInstallPaths, std::vector<std::string>{home + "/.local"});
        EXPECT_EQ(allowances->credentialReadPaths, std::vector<std::string>{home + "/.codex/auth.json"});
        EXPECT_TRUE(allowances->allowsProviderNetwork);
        EXPECT_TRUE(std::is_sorted(allowances->metadataReadPaths.begin(), allowances->metadataReadPaths.end()));
        EXPECT_EQ(count(allowances->metadataReadPaths, home + "/.codex"), 1u);
        EXPECT_EQ(count(allowances->metadataReadPaths, run + "/home"), 1u);
    }

    fs::remove(config + "/auth.json");
    fs::create_symlink(home + "/other.json", config + "/auth.json");
    EXPECT_EQ(provision("codex").error(), (Error{Error::Kind::linkPathOccupied, config + "/auth.json", {}}));
    fs::remove(config + "/auth.json");
    testing::writeFile(config + "/auth.json", "mine");
    EXPECT_EQ(provision("codex").error(), (Error{Error::Kind::linkPathOccupied, config + "/auth.json", {}}));
    EXPECT_EQ(testing::readFile(config + "/auth.json"), "mine");

    testing::writeFile(home + "/.claude/.credentials.json", "{}");
    ASSERT_TRUE(provision("claude-code"));
    EXPECT_EQ(fs::read_symlink(config + "/.credentials.json"), home + "/.claude/.credentials.json");
}

}  // namespace
}  // namespace vazadar
