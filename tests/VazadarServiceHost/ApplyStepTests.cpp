#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
namespace WR = WorkspaceReport;

struct ApplyFolders {
    TempFolder temp{"vzapply"};
    fs::path workspace = temp / "ws";
    fs::path target = temp / "repo";
    fs::path staging = temp / "staging";
    WR::ApplyRoots roots{workspace.string(), target.string(), staging.string()};

    ApplyFolders() {
        writeFile(workspace / "src" / "a.txt", "new a\n");
        writeFile(target / "src" / "a.txt", "old a\n");
        writeFile(target / "b.txt", "b\n");
        fs::create_directories(staging);
    }
    bool perform(const std::string& json) const {
        auto step = JSONValue::decode(json);
        EXPECT_TRUE(step) << json;
        return step && WR::performStep(*step, roots);
    }
    std::string path(const fs::path& p) const { return p.string(); }
};

std::string digest(const std::string& text) { return WR::sha256Hex(text); }

TEST(ApplyStep, StageReplaceRemoveWithDigestChecks) {
    ApplyFolders f;
    const std::string staged = f.path(f.staging / "src" / "a.txt");
    EXPECT_TRUE(f.perform(R"({"kind":"stage","index":0,"from":")" + f.path(f.workspace / "src" / "a.txt") + R"(","to":")" + staged +
                          R"(","sha256":")" + digest("new a\n") + R"("})"));
    EXPECT_EQ(readFile(staged), "new a\n");
    EXPECT_TRUE(f.perform(R"({"kind":"preserve_original","from":")" + f.path(f.target / "src" / "a.txt") + R"(","to":")" +
                          f.path(f.staging / "orig" / "a.txt") + R"(","sha256":")" + digest("old a\n") + R"("})"));
    EXPECT_TRUE(f.perform(R"({"kind":"replace","from":")" + staged + R"(","to":")" + f.path(f.target / "src" / "a.txt") +
                          R"(","sha256":")" + digest("new a\n") + R"(","expectedSha256":")" + digest("old a\n") + R"("})"));
    EXPECT_EQ(readFile(f.target / "src" / "a.txt"), "new a\n");
    EXPECT_TRUE(f.perform(R"({"kind":"replace","from":")" + staged + R"(","to":")" + f.path(f.target / "src" / "new.txt") + R"("})"));
    EXPECT_EQ(readFile(f.target / "src" / "new.txt"), "new a\n");
    EXPECT_TRUE(f.perform(R"({"kind":"remove","target":")" + f.path(f.target / "b.txt") + R"(","expectedSha256":")" + digest("b\n") + R"("})"));
    EXPECT_FALSE(fs::exists(f.target / "b.txt"));
    // No temporary copies stay behind.
    for (const auto& entry : fs::recursive_directory_iterator(f.temp.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".vazadar-apply-")) << entry.path();
}

TEST(ApplyStep, RefusesWhatWasNotReviewed) {
    ApplyFolders f;
    const std::string a = f.path(f.target / "src" / "a.txt");
    const std::string source = f.path(f.workspace / "src" / "a.txt");
    writeFile(f.temp / "outside" / "x.txt", "x\n");
    fs::create_directory_symlink(f.temp / "outside", f.target / "escape");
    fs::create_symlink(f.temp / "outside" / "x.txt", f.target / "linked.txt");
    const std::vector<std::pair<std::string, std::string>> refused{
        {"user edited the destination",
         R"({"kind":"replace","from":")" + source + R"(","to":")" + a + R"(","expectedSha256":")" + digest("older\n") + R"("})"},
        {"destination exists without an expected digest", R"({"kind":"replace","from":")" + source + R"(","to":")" + a + R"("})"},
        {"source changed since the review",
         R"({"kind":"stage","from":")" + source + R"(","to":")" + f.path(f.staging / "s") + R"(","sha256":")" + digest("other\n") + R"("})"},
        {"replace source digest differs", R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.target / "c.txt") +
                                              R"(","sha256":")" + digest("other\n") + R"("})"},
        {"write outside the roots", R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.temp / "outside" / "y.txt") + R"("})"},
        {"write into the workspace", R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.workspace / "z.txt") + R"("})"},
        {"through a linked folder", R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.target / "escape" / "y.txt") + R"("})"},
        {"into a new folder below a linked folder",
         R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.target / "escape" / "deep" / "y.txt") + R"("})"},
        {"dot-dot out of the target", R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.target) + R"(/../outside/y.txt"})"},
        {"onto a planted link", R"({"kind":"replace","from":")" + source + R"(","to":")" + f.path(f.target / "linked.txt") +
                                    R"(","expectedSha256":")" + digest("x\n") + R"("})"},
        {"remove through a link",
         R"({"kind":"remove","target":")" + f.path(f.target / "linked.txt") + R"(","expectedSha256":")" + digest("x\n") + R"("})"},
        {"remove outside", R"({"kind":"remove","target":")" + f.path(f.temp / "outside" / "x.txt") + R"(","expectedSha256":")" + digest("x\n") + R"("})"},
        {"remove with a changed digest", R"({"kind":"remove","target":")" + a + R"(","expectedSha256":")" + digest("new\n") + R"("})"},
        {"source read through a link", R"({"kind":"replace","from":")" + f.path(f.target / "linked.txt") + R"(","to":")" +
                                           f.path(f.target / "d.txt") + R"(","sha256":")" + digest("x\n") + R"("})"},
        {"relative path", R"({"kind":"remove","target":"b.txt","expectedSha256":")" + digest("b\n") + R"("})"},
        {"end marker", R"({"kind":"complete"})"},
        {"unknown kind", R"({"kind":"chmod","target":")" + a + R"("})"},
        {"missing key", R"({"kind":"stage","from":")" + source + R"("})"},
        {"wrong type", R"({"kind":"remove","target":")" + a + R"(","expectedSha256":5})"},
    };
    for (const auto& [name, json] : refused) EXPECT_FALSE(f.perform(json)) << name;
    EXPECT_EQ(readFile(f.target / "src" / "a.txt"), "old a\n");
    EXPECT_EQ(readFile(f.temp / "outside" / "x.txt"), "x\n");
    EXPECT_FALSE(fs::exists(f.temp / "outside" / "y.txt"));
    EXPECT_FALSE(fs::exists(f.temp / "outside" / "deep"));
    EXPECT_TRUE(fs::is_symlink(f.target / "linked.txt"));
    EXPECT_FALSE(fs::exists(f.workspace / "z.txt"));
}

TEST(ApplyStep, CanonicalTextAndFragments) {
    auto canonical = [](const std::string& json) { return WR::canonicalStepText(*JSONValue::decode(json)); };
    EXPECT_EQ(canonical(R"({"expectedSha256":"ab","target":"/r/x.txt","kind":"remove"})"),
              R"({"kind":"remove","target":"\/r\/x.txt","expectedSha256":"ab"})");
    EXPECT_EQ(canonical(R"({"sha256":"d","to":"/b","from":"/a","index":3,"kind":"stage","entries":[1,{"z":"é","a":null}]})"),
              R"({"kind":"stage","index":3,"from":"\/a","to":"\/b","sha256":"d","entries":[1,{"a":null,"z":"é"}]})");
    EXPECT_EQ(canonical("{}"), "{}");
    EXPECT_EQ(canonical(R"({"kind":"stage","mode":"0644"})"), std::nullopt);
    EXPECT_EQ(WR::jsonFragmentText(JSONValue("apply/1")), R"("apply\/1")");
    EXPECT_EQ(WR::jsonFragmentText(JSONValue(true)), "true");
    EXPECT_EQ(WR::jsonFragmentText(JSONValue()), "null");
    EXPECT_EQ(WR::jsonFragmentText(JSONValue(2.5)), "2.5");

    // A stage step with an unknown key is still carried out.
    ApplyFolders f;
    EXPECT_TRUE(f.perform(R"({"kind":"stage","mode":"0644","from":")" + f.path(f.workspace / "src" / "a.txt") + R"(","to":")" +
                          f.path(f.staging / "m") + R"(","sha256":")" + digest("new a\n") + R"("})"));
}

TEST(ApplyStep, AtomicCopyReplacesInOneRename) {
    TempFolder temp{"vzapply"};
    writeFile(temp / "from", "new", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeFile(temp / "to", "old");
    EXPECT_TRUE(WR::atomicCopy((temp / "from").string(), (temp / "to").string()));
    EXPECT_EQ(readFile(temp / "to"), "new");
    EXPECT_EQ(testing::permissionsOf(temp / "to"), 0640u);
    // A copy that cannot happen leaves the destination and no temporary file.
    EXPECT_FALSE(WR::atomicCopy((temp / "missing").string(), (temp / "to").string()));
    EXPECT_EQ(readFile(temp / "to"), "new");
    fs::create_directories(temp / "folder" / "inside");
    EXPECT_FALSE(WR::atomicCopy((temp / "from").string(), (temp / "folder").string()));
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) ++count;
    EXPECT_EQ(count, 3u);
}

}  // namespace
}  // namespace vazadar
