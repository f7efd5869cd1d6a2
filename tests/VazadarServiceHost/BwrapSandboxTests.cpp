#include "VazadarServiceHost/Spawn/BwrapPolicy.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarServiceHost/Spawn/ProcessHost.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using SandboxProfile::Roots;
using SandboxProfile::Variant;
using testing::TempFolder;
using testing::waitFor;
using testing::writeFile;

// Whether bubblewrap can make a user namespace here; the reason when it cannot.
std::optional<std::string> bwrapUnavailable() {
    if (!fs::exists(ProcessHost::bwrapPath)) return std::string("bwrap is not installed");
    SpawnRequest probe;
    probe.executablePath = "/bin/true";
    probe.sandboxArguments = std::vector<std::string>{"--unshare-user", "--ro-bind", "/", "/"};
    auto record = ProcessHost::spawn(probe);
    if (!record || ProcessHost::waitForExit(*record, testing::neverTimesOut) != 0)
        return std::string("bwrap cannot create a user namespace on this kernel");
    return std::nullopt;
}

#define SKIP_WITHOUT_BWRAP()                                              \
    if (auto reason = bwrapUnavailable()) GTEST_SKIP() << *reason

bool hasSequence(const std::vector<std::string>& arguments, const std::vector<std::string>& sequence) {
    return std::search(arguments.begin(), arguments.end(), sequence.begin(), sequence.end()) != arguments.end();
}

// A run's folders beside the services folder and a file the run must never see.
struct RunFolders {
    TempFolder temp{"vzbw"};
    fs::path services = temp / "services";
    fs::path home = temp / "run" / "home";
    fs::path tmp = temp / "run" / "tmp";
    fs::path workspace = temp / "run" / "workspace";
    fs::path outside = temp / "outside" / "secret.txt";

    RunFolders() {
        for (const auto& folder : {services, home, tmp, workspace}) fs::create_directories(folder);
        writeFile(services / "vazadar.db", "database-content");
        writeFile(outside, "secret-content");
        writeFile(workspace / "README", "readme");
    }

    Roots roots(std::optional<SandboxProfile::OwnerTestAllowances> owner = std::nullopt,
                std::vector<std::string> executables = {"/usr/bin", "/bin"}) const {
        return *Roots::make(workspace.string(), home.string(), tmp.string(), {(temp / "outside").string(), services.string()},
                            std::move(executables), std::nullopt, std::move(owner));
    }

    // Runs the script under bwrap; its exit code.
    std::optional<int32_t> run(Variant variant, const Roots& roots, const std::string& script) const {
        auto options = BwrapPolicy::arguments(variant, roots, services.string());
        EXPECT_TRUE(options);
        if (!options) return std::nullopt;
        SpawnRequest request;
        request.executablePath = "/bin/sh";
        request.arguments = {"-c", script};
        request.sandboxArguments = *options;
        request.outputPath = temp / "output";
        auto record = ProcessHost::spawn(request);
        EXPECT_TRUE(record);
        if (!record) return std::nullopt;
        return ProcessHost::waitForExit(*record, testing::neverTimesOut);
    }
    std::string output() const { return testing::readFile(temp / "output"); }
};

TEST(BwrapPolicy, ArgumentsMountOnlyTheRunAndTheSystem) {
    RunFolders run;
    auto options = BwrapPolicy::arguments(Variant::investigate, run.roots(), run.services.string());
    ASSERT_TRUE(options);
    const auto& a = *options;
    auto has = [&](const std::vector<std::string>& sequence) { return hasSequence(a, sequence); };
    for (const char* flag : {"--die-with-parent", "--new-session", "--unshare-user", "--unshare-ipc", "--unshare-pid", "--unshare-uts",
                             "--unshare-cgroup-try", "--unshare-net"})
        EXPECT_TRUE(has({flag})) << flag;
    EXPECT_TRUE(has({"--ro-bind", "/usr", "/usr"}));
    EXPECT_TRUE(has({"--ro-bind", "/etc", "/etc"}));
    EXPECT_TRUE(has({"--tmpfs", "/tmp"}));
    EXPECT_TRUE(has({"--ro-bind", run.workspace.string(), run.workspace.string()}));
    EXPECT_TRUE(has({"--bind", run.home.string(), run.home.string()}));
    EXPECT_TRUE(has({"--setenv", "HOME", run.home.string(), "--setenv", "TMPDIR", run.tmp.string(), "--chdir", run.workspace.string()}));
    EXPECT_EQ(std::find(a.begin(), a.end(), run.services.string()), a.end());
    EXPECT_EQ(std::find(a.begin(), a.end(), (run.temp / "outside").string()), a.end());
    // The run's folders come after the fresh /tmp, or it would hide them.
    EXPECT_LT(std::find(a.begin(), a.end(), "--tmpfs"), std::find(a.begin(), a.end(), run.home.string()));

    auto implement = BwrapPolicy::arguments(Variant::implement, run.roots(), run.services.string());
    ASSERT_TRUE(implement);
    EXPECT_TRUE(hasSequence(*implement, {"--bind", run.workspace.string(), run.workspace.string()}));

    SandboxProfile::OwnerTestAllowances network{{}, {}, {}, true};
    auto online = BwrapPolicy::arguments(Variant::investigate, run.roots(network), run.services.string());
    ASSERT_TRUE(online);
    EXPECT_EQ(std::find(online->begin(), online->end(), "--unshare-net"), online->end());
}

TEST(BwrapPolicy, RefusesMountsThatExposeTheServicesFolder) {
    RunFolders run;
    fs::create_directories(run.services / "runs" / "w");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"workspace inside services", (run.services / "runs" / "w").string()},
        {"executable folder holding services", run.temp.string()},
        {"executable folder holding a denied folder", (run.temp / "outside").string()},
    };
    for (const auto& [name, path] : cases) {
        const bool asWorkspace = path.starts_with(run.services.string());
        auto roots = *Roots::make(asWorkspace ? path : run.workspace.string(), run.home.string(), run.tmp.string(),
                                  {(run.temp / "outside").string(), run.services.string()}, {asWorkspace ? "/usr/bin" : path},
                                  std::nullopt, std::nullopt);
        auto options = BwrapPolicy::arguments(Variant::implement, roots, run.services.string());
        ASSERT_FALSE(options) << name;
        EXPECT_EQ(options.error().path, path) << name;
    }
    // Through a link the services folder is still recognised.
    fs::create_directory_symlink(run.services, run.temp / "services-link");
    auto linked = *Roots::make((run.temp / "services-link").string(), run.home.string(), run.tmp.string(), {}, {}, std::nullopt, std::nullopt);
    EXPECT_FALSE(BwrapPolicy::arguments(Variant::implement, linked, run.services.string()));
}

TEST(BwrapSandbox, RunSeesOnlyItsRoots) {
    SKIP_WITHOUT_BWRAP();
    RunFolders run;
    const std::string script = "cat README; cat " + run.outside.string() + " || echo outside-hidden; ls " + run.services.string() +
                               " || echo services-hidden; echo $HOME $TMPDIR; pwd; echo note > " + run.home.string() + "/note";
    EXPECT_EQ(run.run(Variant::investigate, run.roots(), script), 0);
    const std::string output = run.output();
    EXPECT_NE(output.find("readme"), std::string::npos) << output;
    EXPECT_EQ(output.find("secret-content"), std::string::npos) << output;
    EXPECT_EQ(output.find("database-content"), std::string::npos) << output;
    EXPECT_NE(output.find("outside-hidden"), std::string::npos) << output;
    EXPECT_NE(output.find("services-hidden"), std::string::npos) << output;
    EXPECT_NE(output.find(run.home.string() + " " + run.tmp.string() + "\n" + run.workspace.string() + "\n"), std::string::npos) << output;
    EXPECT_EQ(testing::readFile(run.home / "note"), "note\n");
}

TEST(BwrapSandbox, OnlyImplementWritesTheWorkspace) {
    SKIP_WITHOUT_BWRAP();
    RunFolders run;
    EXPECT_NE(run.run(Variant::investigate, run.roots(), "echo changed > README"), 0);
    EXPECT_EQ(testing::readFile(run.workspace / "README"), "readme");
    EXPECT_EQ(run.run(Variant::implement, run.roots(), "echo changed > README && echo new > added"), 0);
    EXPECT_EQ(testing::readFile(run.workspace / "README"), "changed\n");
    EXPECT_EQ(testing::readFile(run.workspace / "added"), "new\n");
}

TEST(BwrapSandbox, NetworkOnlyWithTheOwnerTier) {
    SKIP_WITHOUT_BWRAP();
    if (!fs::exists("/bin/bash")) GTEST_SKIP() << "no /bin/bash to open a TCP connection with";
    RunFolders run;
    UniqueFD listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    const std::string connect = "exec /bin/bash -c 'echo hello > /dev/tcp/127.0.0.1/" + std::to_string(ntohs(address.sin_port)) + "'";

    EXPECT_NE(run.run(Variant::investigate, run.roots(), connect), 0);
    SandboxProfile::OwnerTestAllowances network{{}, {}, {}, true};
    EXPECT_EQ(run.run(Variant::investigate, run.roots(network), connect), 0) << run.output();
}

TEST(BwrapSandbox, TerminateEndsTheWholeSandboxedTree) {
    SKIP_WITHOUT_BWRAP();
    RunFolders run;
    auto options = BwrapPolicy::arguments(Variant::implement, run.roots(), run.services.string());
    ASSERT_TRUE(options);
    SpawnRequest request;
    request.executablePath = "/bin/sh";
    request.arguments = {"-c", "trap '' TERM; sleep 1000 & setsid sleep 1001 & echo started > " + run.home.string() +
                                   "/ready; while :; do sleep 1; done"};
    request.sandboxArguments = *options;
    request.outputPath = run.temp / "output";
    auto record = ProcessHost::spawn(request);
    ASSERT_TRUE(record) << record.error().description();
    EXPECT_TRUE(record->sandboxed);
    EXPECT_EQ(record->executablePath, "/bin/sh");
    EXPECT_EQ(processExecutablePath(record->pid), ProcessHost::bwrapPath);
    ASSERT_TRUE(waitFor([&] { return fs::exists(run.home / "ready"); }));
    // bwrap, its namespace's first process, the shell and both sleepers at least.
    ASSERT_TRUE(waitFor([&] { return ProcessHost::ownedProcesses(*record).size() >= 5; }));
    const auto owned = ProcessHost::ownedProcesses(*record);

    const auto outcome = ProcessHost::terminate(*record, {0.1, testing::neverTimesOut, 20});
    EXPECT_EQ(outcome.kind, TerminationOutcome::Kind::terminated);
    for (const auto& identity : owned)
        EXPECT_NE(ProcessHost::processState(identity.pid, identity.startTimeNanos), OwnedProcessState::stillOurs) << identity.pid;
    EXPECT_EQ(ProcessHost::processState(*record), OwnedProcessState::exited);
}

}  // namespace
}  // namespace vazadar
