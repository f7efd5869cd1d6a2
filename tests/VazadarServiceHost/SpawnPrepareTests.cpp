#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"
#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"
#include "tests/VazadarServiceHost/SpawnWorkspaceFixture.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

struct PrepareFixture {
    TempFolder temp{"vzprep"};
    fs::path home = temp / "home";
    fs::path services = home / ".local" / "share" / "Vazadar" / "services";
    fs::path runRoot = temp / "runs";
    fs::path repo = temp / "repo";
    ProviderInstall install;

    PrepareFixture() {
        fs::create_directories(services);
        fs::create_directories(runRoot);
        writeFile(services / "vazadar.db", "database-content");
        testing::makeRepository(temp.path(), repo, {{"README", "hello\n"}, {"src/main.c", "int main;\n"}});
        // A stand-in provider: shows what it sees, then changes the workspace.
        const fs::path provider = home / ".local" / "share" / "claude" / "versions" / "2.1.3";
        writeFile(provider,
                  "#!/bin/sh\necho \"home=$HOME tmp=$TMPDIR attempt=$VAZADAR_SPAWN_ATTEMPT extra=$EXTRA pwd=$(pwd)\"\n"
                  "cat \"$HOME/attempt-credential\"; echo\n"
                  "ls " + services.string() + " >/dev/null 2>&1 && echo services-visible\n"
                  "echo changed > README && echo wrote-workspace\n",
                  fs::perms::owner_all);
        install = {"claude-code", "2.1.3", provider.string(), provider.string()};
    }

    SpawnLaunch launch(const std::string& attempt, const std::string& templateName = "implement") const {
        SpawnLaunch l;
        l.runId = "r1";
        l.attemptId = attempt;
        l.provider = "claude-code";
        l.templateName = templateName;
        l.tier = "certified";
        l.workspaceBase = repo.string();
        l.objective = "Fix it";
        l.runHome = (fs::canonical(runRoot) / attempt / "home").string();
        l.configDir = l.runHome + "/.claude";
        l.env = {{"EXTRA", "yes"}, {"OPENAI_API_KEY", "dropped"}};
        l.credential = "credential-bytes";
        return l;
    }
    SpawnLauncher::SandboxContext context(bool usable) const { return {services.string(), home.string(), usable, {}}; }
    std::expected<PreparedSpawn, SpawnLaunchFailure> prepare(const SpawnLaunch& l, bool usable = true) const {
        return SpawnLauncher::prepare(l, install, runRoot, {{"LANG", "C.UTF-8"}, {"SSH_AUTH_SOCK", "/agent"}}, context(usable));
    }
};

std::string reason(const std::expected<PreparedSpawn, SpawnLaunchFailure>& result) { return result ? "ok" : result.error().reason; }

TEST(SpawnPrepare, ChecksComeFirstInTheirOrder) {
    PrepareFixture f;
    SpawnLaunch l = f.launch("a1");
    l.tier = "Certified";
    EXPECT_EQ(reason(SpawnLauncher::prepare(l, std::nullopt, f.runRoot, {}, f.context(true))), "provider_not_installed");
    ProviderInstall codex = f.install;
    codex.provider = "codex";
    EXPECT_EQ(reason(SpawnLauncher::prepare(f.launch("a1"), codex, f.runRoot, {}, f.context(true))), "provider_not_installed");
    EXPECT_EQ(reason(f.prepare(l)), "capability_Certified");
    l = f.launch("a1");
    l.configDir = l.runHome;
    EXPECT_EQ(reason(f.prepare(l)), "run_home_mismatch");
    l = f.launch("a1");
    l.runHome = (f.temp / "elsewhere" / "a1" / "home").string();
    l.configDir = l.runHome + "/.claude";
    EXPECT_EQ(reason(f.prepare(l)), "run_home_mismatch");
    l = f.launch("a1");
    l.configDir = l.runHome + "/../../escape";
    EXPECT_EQ(reason(f.prepare(l)), "run_home_mismatch");
    EXPECT_EQ(reason(f.prepare(f.launch("a1"), false)), "sandbox_unavailable");
    EXPECT_FALSE(fs::exists(f.runRoot / "a1"));
    l = f.launch("a2");
    l.workspaceBase = (f.temp / "not-a-repo").string();
    EXPECT_EQ(reason(f.prepare(l)), "workspace_not_git");
    EXPECT_EQ(reason(f.prepare(f.launch("a2"))), "run_directory_exists");
}

TEST(SpawnPrepare, BuildsThePrivateRunDirectory) {
    PrepareFixture f;
    // The core may have built the run home from the run root as it was named, through a link.
    fs::create_directory_symlink(f.runRoot, f.temp / "runs-link");
    SpawnLaunch l = f.launch("a1");
    l.runHome = (f.temp / "runs-link" / "a1" / "home").string();
    l.configDir = l.runHome + "/.claude";
    auto prepared = SpawnLauncher::prepare(l, f.install, f.temp / "runs-link", {}, f.context(true));
    ASSERT_TRUE(prepared) << prepared.error().reason;
    const fs::path D = fs::canonical(f.runRoot) / "a1";
    for (const fs::path& folder : {D, D / "home", D / "home" / ".claude", D / "tmp", D / "home" / "tmp"})
        EXPECT_EQ(testing::permissionsOf(folder), 0700u) << folder;
    EXPECT_EQ(readFile(D / "workspace" / "README"), "hello\n");
    EXPECT_EQ(readFile(D / "home" / "attempt-credential"), "credential-bytes");
    EXPECT_EQ(testing::permissionsOf(D / "home" / "attempt-credential"), 0600u);
    EXPECT_EQ(testing::permissionsOf(D / "base-manifest.json"), 0600u);
    EXPECT_EQ(readFile(D / "base-manifest.json"), "{\"README\":\"" + WorkspaceReport::sha256Hex("hello\n") + "\",\"src\\/main.c\":\"" +
                                                      WorkspaceReport::sha256Hex("int main;\n") + "\"}");
    EXPECT_EQ(prepared->workspace, (D / "workspace").string());
    EXPECT_EQ(prepared->outputPath, D / "tmp" / "provider-output.log");
    const SpawnRequest& request = prepared->request;
    EXPECT_EQ(request.executablePath, f.install.executable);
    EXPECT_EQ(request.arguments, SpawnLauncher::arguments(l));
    EXPECT_EQ(request.inheritedEnvironment, std::nullopt);
    EXPECT_EQ(request.homePath, (D / "home").string());
    EXPECT_EQ(request.tempPath, (D / "tmp").string());
    EXPECT_EQ(request.workingDirectoryPath, (D / "workspace").string());
    EXPECT_EQ(request.outputLimitBytes, 262144);
    EXPECT_EQ(request.environmentAllowlist.at("VAZADAR_SPAWN_ATTEMPT"), "a1");
    EXPECT_EQ(request.environmentAllowlist.at("EXTRA"), "yes");
    ASSERT_TRUE(request.sandboxArguments);
    const auto& options = *request.sandboxArguments;
    EXPECT_EQ(std::find(options.begin(), options.end(), f.services.string()), options.end());
    EXPECT_EQ(std::find(options.begin(), options.end(), f.home.string()), options.end());
}

TEST(SpawnPrepare, TheProviderRunsInsideItsSandbox) {
    if (!SpawnLauncher::probeSandbox()) GTEST_SKIP() << "bwrap cannot create a user namespace on this kernel";
    PrepareFixture f;
    for (const std::string templateName : {"investigate", "implement"}) {
        auto prepared = f.prepare(f.launch(templateName, templateName));
        ASSERT_TRUE(prepared) << prepared.error().reason;
        auto record = ProcessHost::spawn(prepared->request);
        ASSERT_TRUE(record) << record.error().description();
        EXPECT_TRUE(record->sandboxed);
        ProcessHost::waitForExit(*record, testing::neverTimesOut);
        const std::string output = readFile(prepared->outputPath);
        const fs::path D = fs::path(prepared->workspace).parent_path();
        EXPECT_NE(output.find("home=" + (D / "home").string() + " tmp=" + (D / "tmp").string() + " attempt=" + templateName +
                              " extra=yes pwd=" + prepared->workspace),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("credential-bytes"), std::string::npos);
        EXPECT_EQ(output.find("services-visible"), std::string::npos);
        EXPECT_EQ(output.find("wrote-workspace") != std::string::npos, templateName == "implement") << output;
        EXPECT_EQ(readFile(fs::path(prepared->workspace) / "README"), templateName == "implement" ? "changed\n" : "hello\n");
    }
    EXPECT_EQ(readFile(f.repo / "README"), "hello\n");
}

}  // namespace
}  // namespace vazadar
