#pragma once
// A real git repository in a temp folder for the workspace tests, made with /usr/bin/git.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VazadarServiceHost/Spawn/ProcessHost.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

// Runs git in `folder` with a private HOME and no system configuration; its exit code.
inline int runGit(const std::filesystem::path& home, const std::filesystem::path& folder, std::vector<std::string> arguments) {
    SpawnRequest request;
    request.executablePath = "/usr/bin/git";
    request.arguments = std::move(arguments);
    request.inheritedEnvironment = std::map<std::string, std::string>{
        {"HOME", home.string()},          {"PATH", "/usr/bin:/bin"},       {"GIT_CONFIG_NOSYSTEM", "1"},
        {"GIT_AUTHOR_NAME", "Test"},      {"GIT_AUTHOR_EMAIL", "t@example"}, {"GIT_COMMITTER_NAME", "Test"},
        {"GIT_COMMITTER_EMAIL", "t@example"}};
    request.workingDirectoryPath = folder.string();
    request.outputPath = home / "git-test.log";
    auto record = ProcessHost::spawn(request);
    if (!record) return -1;
    return ProcessHost::waitForExit(*record, neverTimesOut).value_or(-1);
}

// A repository with the given files, committed.
inline void makeRepository(const std::filesystem::path& home, const std::filesystem::path& repository,
                           const std::map<std::string, std::string>& files) {
    std::filesystem::create_directories(repository);
    ASSERT_EQ(runGit(home, repository, {"init", "-q", "-b", "main"}), 0);
    for (const auto& [name, content] : files) writeFile(repository / name, content);
    ASSERT_EQ(runGit(home, repository, {"add", "-A"}), 0);
    ASSERT_EQ(runGit(home, repository, {"commit", "-q", "-m", "start"}), 0);
}

}  // namespace vazadar::testing
