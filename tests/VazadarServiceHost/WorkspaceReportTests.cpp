#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;
namespace WR = WorkspaceReport;

const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

const JSONValue* entryFor(const JSONValue& report, const std::string& path) {
    for (const auto& entry : *report.member("files")->arrayValue())
        if (entry.member("path")->stringValue() == path) return &entry;
    return nullptr;
}

TEST(WorkspaceSnapshot, HashesFilesAndListsWhatItLeavesOut) {
    TempFolder temp{"vzsnap"};
    const fs::path root = temp / "ws";
    writeFile(root / "a.txt", "a");
    writeFile(root / ".hidden", "h");
    writeFile(root / ".git" / "HEAD", "ref");
    writeFile(root / "sub" / ".git" / "config", "nested");
    writeFile(root / "exact.bin", std::string(WR::maximumHashedBytes, 'x'));
    writeFile(root / "big.bin", std::string(WR::maximumHashedBytes + 1, 'x'));
    fs::create_symlink(root / "a.txt", root / "link");
    fs::create_directory_symlink(temp.path(), root / "folder-link");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    const WR::Snapshot snapshot = WR::snapshot(root.string());
    EXPECT_EQ(snapshot.files.size(), 4u);
    EXPECT_EQ(snapshot.files.at("a.txt"), WR::sha256Hex("a"));
    EXPECT_TRUE(snapshot.files.contains(".hidden"));
    EXPECT_TRUE(snapshot.files.contains("sub/.git/config"));
    EXPECT_TRUE(snapshot.files.contains("exact.bin"));
    EXPECT_EQ(snapshot.excluded, (std::vector<WR::ExcludedPath>{
                                     {"big.bin", "too_large"}, {"folder-link", "symlink"}, {"link", "symlink"}, {"pipe", "not_a_file"}}));
    EXPECT_EQ(WR::snapshot((temp / "missing").string()), WR::Snapshot{});
    EXPECT_EQ(WR::sha256Hex(""), emptyDigest);
}

TEST(WorkspaceReportBuild, ChangesInPathOrderWithDiffsAndHashes) {
    TempFolder temp{"vzrep"};
    const fs::path target = temp / "target", workspace = temp / "ws", scratch = temp / "tmp";
    fs::create_directories(scratch);
    for (const fs::path& root : {target, workspace}) {
        writeFile(root / "gone.txt", "bye\n");
        writeFile(root / "edit.txt", "one\ntwo\n");
        writeFile(root / "same.txt", "same\n");
        writeFile(root / "user.txt", "base\n");
    }
    const auto base = WR::snapshot(workspace.string()).files;
    fs::remove(workspace / "gone.txt");
    writeFile(workspace / "edit.txt", "one\n++two\nthree\n");
    writeFile(workspace / "new.txt", "fresh\n");
    writeFile(workspace / "user.txt", "run\n");
    writeFile(target / "user.txt", "the user edited this\n");
    fs::create_symlink("edit.txt", workspace / "added-link");

    const JSONValue report = WR::build("a1", workspace.string(), target.string(), (temp / "staging").string(), base, scratch.string());
    EXPECT_EQ(report.objectValue()->size(), 11u);
    EXPECT_EQ(report.member("attempt_id")->stringValue(), "a1");
    EXPECT_EQ(report.member("staging_root")->stringValue(), (temp / "staging").string());
    const auto& files = *report.member("files")->arrayValue();
    ASSERT_EQ(files.size(), 4u);
    std::vector<std::string> order;
    for (const auto& entry : files) order.push_back(std::string(*entry.member("path")->stringValue()) + ":" + std::string(*entry.member("op")->stringValue()));
    EXPECT_EQ(order, (std::vector<std::string>{"edit.txt:modify", "gone.txt:delete", "new.txt:create", "user.txt:modify"}));

    const JSONValue* created = entryFor(report, "new.txt");
    EXPECT_TRUE(created->member("base_sha256")->isNull());
    EXPECT_EQ(created->member("diff")->stringValue(), "--- /dev/null\n+++ b/new.txt\n@@ -0,0 +1 @@\n+fresh\n");
    EXPECT_EQ(created->member("additions")->intValue(), 1);
    const JSONValue* edited = entryFor(report, "edit.txt");
    // "+++two" is an added line whose text begins with "++": not counted.
    EXPECT_EQ(edited->member("additions")->intValue(), 1);
    EXPECT_EQ(edited->member("deletions")->intValue(), 1);
    EXPECT_TRUE(entryFor(report, "gone.txt")->member("new_sha256")->isNull());
    EXPECT_EQ(entryFor(report, "gone.txt")->member("deletions")->intValue(), 1);
    // The user changed the repository since the clone: no diff for that path.
    EXPECT_EQ(entryFor(report, "user.txt")->member("diff"), nullptr);
    EXPECT_EQ(entryFor(report, "user.txt")->member("additions"), nullptr);

    const std::string patch(*report.member("patch")->stringValue());
    EXPECT_TRUE(patch.starts_with("diff --git a/edit.txt b/edit.txt\n--- a/edit.txt\n+++ b/edit.txt\n")) << patch;
    EXPECT_NE(patch.find("diff --git a/new.txt b/new.txt\n--- /dev/null\n"), std::string::npos);
    EXPECT_EQ(report.member("excluded_paths")->arrayValue()->size(), 1u);
    EXPECT_EQ(report.member("content_hash")->stringValue(),
              WR::sha256Hex("edit.txt" + std::string(1, '\0') + "modify" + std::string(1, '\0') + WR::sha256Hex("one\n++two\nthree\n") +
                            "\ngone.txt" + std::string(1, '\0') + "delete" + std::string(1, '\0') + "-" + "\nnew.txt" +
                            std::string(1, '\0') + "create" + std::string(1, '\0') + WR::sha256Hex("fresh\n") + "\nuser.txt" +
                            std::string(1, '\0') + "modify" + std::string(1, '\0') + WR::sha256Hex("run\n")));
    std::string baseText;
    for (const auto& [path, digest] : base) baseText += (baseText.empty() ? "" : "\n") + path + std::string(1, '\0') + digest;
    EXPECT_EQ(report.member("base_hash")->stringValue(), WR::sha256Hex(baseText));
    EXPECT_TRUE(report.member("target_dirty_paths")->arrayValue()->empty());
    EXPECT_TRUE(report.member("artifact_refs")->arrayValue()->empty());
    // Every diff output file was removed.
    EXPECT_TRUE(fs::is_empty(scratch));
}

TEST(WorkspaceReportBuild, NothingChanged) {
    TempFolder temp{"vzrep"};
    writeFile(temp / "ws" / "a", "a");
    fs::create_directories(temp / "tmp");
    const JSONValue report = WR::build("a1", (temp / "ws").string(), (temp / "ws").string(), (temp / "staging").string(), {},
                                       (temp / "tmp").string());
    ASSERT_EQ(report.member("files")->arrayValue()->size(), 1u);  // created, against an empty manifest
    const JSONValue same = WR::build("a1", (temp / "ws").string(), (temp / "ws").string(), (temp / "staging").string(),
                                     WR::snapshot((temp / "ws").string()).files, (temp / "tmp").string());
    EXPECT_TRUE(same.member("files")->arrayValue()->empty());
    EXPECT_TRUE(same.member("patch")->isNull());
    EXPECT_EQ(same.member("content_hash")->stringValue(), emptyDigest);
    const JSONValue empty = WR::build("a1", (temp / "none").string(), (temp / "none").string(), "", {}, (temp / "tmp").string());
    EXPECT_EQ(empty.member("base_hash")->stringValue(), emptyDigest);
}

}  // namespace
}  // namespace vazadar
