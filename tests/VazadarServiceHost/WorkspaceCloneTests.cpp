#include <gtest/gtest.h>

#include <filesystem>

#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"
#include "tests/VazadarServiceHost/SpawnWorkspaceFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

TEST(WorkspaceClone, FilterNamesOfTheTopLevelAttributes) {
    TempFolder temp{"vzclone"};
    EXPECT_TRUE(SpawnLauncher::gitattributesFilterNames(temp.string()).empty());
    writeFile(temp / ".gitattributes",
              "*.bin filter=lfs diff=lfs\n*.x\tfilter=../x\n*.y filter=lfs\n*.z filter=\n*.w filter=-dash\n*.v filter=ok_1.2-3\r\n"
              "*.u filter=crlf\r\n*.t filter=" + std::string(65, 'a') + "\n");
    EXPECT_EQ(SpawnLauncher::gitattributesFilterNames(temp.string()), (std::vector<std::string>{"lfs"}));
}

TEST(WorkspaceClone, HardenedCloneOfARepository) {
    TempFolder temp{"vzclone"};
    const fs::path repo = temp / "repo";
    testing::makeRepository(temp.path(), repo, {{"README", "hello\n"}, {".gitattributes", "*.bin filter=lfs\n"}, {"data.bin", "bits\n"}});
    // The git home holds hostile settings: a hook folder and an LFS filter that must run.
    writeFile(temp / "hooks" / "post-checkout", "#!/bin/sh\ntouch " + (temp / "hook-ran").string() + "\n", fs::perms::owner_all);
    const fs::path gitHome = temp / "run" / "git-home";
    writeFile(gitHome / ".gitconfig", "[core]\n\thooksPath = " + (temp / "hooks").string() +
                                          "\n[filter \"lfs\"]\n\tsmudge = false\n\tprocess = false\n\trequired = true\n");
    fs::create_directories(temp / "run" / "tmp");

    EXPECT_EQ(SpawnLauncher::cloneWorkspace(repo.string(), (temp / "run" / "workspace").string(), gitHome.string(),
                                            (temp / "run" / "tmp").string()),
              std::nullopt)
        << testing::readFile(temp / "run" / "tmp" / "git-clone.log");
    EXPECT_EQ(testing::readFile(temp / "run" / "workspace" / "README"), "hello\n");
    EXPECT_EQ(testing::readFile(temp / "run" / "workspace" / "data.bin"), "bits\n");
    EXPECT_FALSE(fs::exists(temp / "hook-ran"));
    EXPECT_TRUE(fs::exists(temp / "run" / "tmp" / "git-clone.log"));

    // A linked worktree (".git" is a file) is a repository too.
    ASSERT_EQ(testing::runGit(temp.path(), repo, {"worktree", "add", "-q", (temp / "linked").string()}), 0);
    ASSERT_TRUE(fs::is_regular_file(temp / "linked" / ".git"));
    EXPECT_EQ(SpawnLauncher::cloneWorkspace((temp / "linked").string(), (temp / "run" / "second").string(), gitHome.string(),
                                            (temp / "run" / "tmp").string()),
              std::nullopt);
    EXPECT_TRUE(fs::exists(temp / "run" / "second" / "README"));
}

TEST(WorkspaceClone, Failures) {
    TempFolder temp{"vzclone"};
    testing::makeRepository(temp.path(), temp / "repo", {{"README", "x"}});
    fs::create_directories(temp / "plain");
    fs::create_directories(temp / "bogus");
    writeFile(temp / "bogus" / ".git", "gitdir: /nowhere\n");
    fs::create_directories(temp / "tmp");
    writeFile(temp / "slow-git", "#!/bin/sh\nexec sleep 1000\n", fs::perms::owner_all);
    auto clone = [&](const std::string& source, const std::string& destination, SpawnLauncher::CloneSettings settings = {}) {
        auto failure = SpawnLauncher::cloneWorkspace(source, destination, (temp / "git-home").string(), (temp / "tmp").string(), settings);
        return failure ? failure->reason : std::string("ok");
    };
    EXPECT_EQ(clone((temp / "plain").string(), (temp / "out1").string()), "workspace_not_git");
    // A source that could read as an option is refused before git sees it.
    EXPECT_EQ(clone("-uhoh", (temp / "out2").string()), "workspace_not_git");
    EXPECT_EQ(clone("--upload-pack=touch /tmp/x", (temp / "out2").string()), "workspace_not_git");
    EXPECT_EQ(clone((temp / "repo").string(), (temp / "out3").string(), {.git = (temp / "no-git").string()}), "git_unavailable");
    EXPECT_EQ(clone((temp / "bogus").string(), (temp / "out4").string()), "workspace_clone_failed");
    EXPECT_EQ(clone((temp / "repo").string(), (temp / "out5").string(), {.git = (temp / "slow-git").string(), .timeoutSeconds = 0.05}),
              "workspace_clone_timed_out");
    // The destination exists and is not empty.
    writeFile(temp / "full" / "x", "x");
    EXPECT_EQ(clone((temp / "repo").string(), (temp / "full").string()), "workspace_clone_failed");
}

TEST(WorkspaceClone, GitSeesOnlyItsOwnEnvironmentAndArguments) {
    TempFolder temp{"vzclone"};
    testing::makeRepository(temp.path(), temp / "repo", {{"README", "x"}, {".gitattributes", "* filter=lfs\n"}});
    fs::create_directories(temp / "tmp");
    writeFile(temp / "fake-git", "#!/bin/sh\nenv | grep -v '^PWD=' | sort > " + (temp / "env").string() + "\nfor a in \"$@\"; do echo \"$a\"; done > " +
                                     (temp / "args").string() + "\n",
              fs::perms::owner_all);
    ASSERT_EQ(SpawnLauncher::cloneWorkspace((temp / "repo").string(), (temp / "out").string(), (temp / "git-home").string(),
                                            (temp / "tmp").string(), {.git = (temp / "fake-git").string()}),
              std::nullopt);
    EXPECT_EQ(testing::readFile(temp / "env"), "GIT_CONFIG_NOSYSTEM=1\nGIT_TERMINAL_PROMPT=0\nHOME=" + (temp / "git-home").string() +
                                                   "\nPATH=/usr/bin:/bin\nTMPDIR=" + (temp / "tmp").string() + "\n");
    const std::string args = testing::readFile(temp / "args");
    EXPECT_NE(args.find("core.hooksPath=/dev/null\n-c\ncore.fsmonitor=false\n-c\nprotocol.allow=never\n-c\nprotocol.file.allow=always\n"
                        "-c\nfilter.lfs.process=\n-c\nfilter.lfs.clean=\n-c\nfilter.lfs.smudge=\n-c\nfilter.lfs.required=false\n"
                        "clone\n-q\n--no-hardlinks\n--no-local\n--\n" + (temp / "repo").string() + "\n" + (temp / "out").string() + "\n"),
              std::string::npos)
        << args;
    EXPECT_EQ(testing::permissionsOf(temp / "git-home"), 0700u);
}

}  // namespace
}  // namespace vazadar
