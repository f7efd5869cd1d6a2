// The real vazadar-services program in a temp install (the binary and a small core script
// copied, not linked, so the resolved executable lies in the install) with a temp HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <regex>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "tests/VazadarServiceHost/ServicesProgramFixture.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::Output;

// Parks "park" calls, counts index slices, and drains until the marker file appears.
std::string programCore(const fs::path& drainMarker) {
    return R"JS(
"use strict";
const calls = [];
globalThis.VazadarCore = {
  dispatch(peer, request) {
    calls.push(request.method);
    const params = request.params || {};
    if (request.method === "park") {
      return { jsonrpc: "2.0", id: request.id, result: null, park: { key: params.key, deadlineMs: 20000 } };
    }
    return { jsonrpc: "2.0", id: request.id, result: { peer, calls } };
  },
  wake(key) { return null; },
  closeConnection() { return null; },
  drain() {
    calls.push("drain");
    const until = __VazadarHost.clock.monoMs() + 20000;
    while (__VazadarHost.fs.lstat(")JS" + drainMarker.string() + R"JS(") === null && __VazadarHost.clock.monoMs() < until) {}
    return null;
  },
  service: {
    configureService(config) { calls.push("configure:" + config.homeDir); return { facts: { toggles: { spawn: false } } }; },
    indexTick() { calls.push("indexTick"); return { more: false }; },
    spawnSupervisor(operation) { calls.push("spawnSupervisor:" + operation); return { ok: true }; },
  },
};
)JS";
}

class ServicesProgramTest : public testing::ServicesProgramFixture {
protected:
    std::string core() const override { return programCore(temp / "drain-done"); }
};

TEST_F(ServicesProgramTest, VersionAndStartUpFailures) {
    // --version anywhere prints only its line and creates nothing.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--version"}, {"--services-dir", services().string(), "--version"}, {"--home-dir", "--version", "x"}}) {
        auto output = run(arguments);
        ASSERT_TRUE(output);
        EXPECT_EQ(output->status, 0);
        EXPECT_EQ(output->stdout, "vazadar-services 0.2.12 protocol 1\n");
        EXPECT_EQ(output->stderr, "");
    }
    EXPECT_FALSE(fs::exists(services()));
    EXPECT_FALSE(fs::exists(home() / ".local"));

    // A parent that is not a folder: 73 (the tests run as root, so permissions cannot refuse).
    testing::writeFile(temp / "file", "x");
    auto unwritable = run({"--services-dir", (temp / "file" / "services").string()});
    ASSERT_TRUE(unwritable);
    EXPECT_EQ(unwritable->status, 73);
    EXPECT_EQ(unwritable->stderr, "vazadar-services: cannot create " + (temp / "file" / "services").string() + ": Not a directory\n");

    // No core script: 74 with the runtime's own words.
    fs::remove(prefix() / "share" / "vazadar" / "vazadar-core.js");
    auto missing = run({"--services-dir", services().string()});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 74);
    EXPECT_TRUE(missing->stderr.starts_with("vazadar-services: ")) << missing->stderr;
    EXPECT_EQ(missing->stderr.find('\n'), missing->stderr.size() - 1) << missing->stderr;
}

TEST_F(ServicesProgramTest, ServesTheNativePeerFromTheInstallAndDrainsOnSIGTERM) {
    start();
    // The folder is private; the native registration has the documented shape.
    struct stat st {};
    ASSERT_EQ(::stat(services().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const Registration app = native();
    EXPECT_TRUE(std::regex_match(app.id, std::regex("reg_[A-Za-z0-9_-]{16}"))) << app.id;
    EXPECT_TRUE(std::regex_match(app.secret, std::regex("[A-Za-z0-9_-]{43}"))) << app.secret;

    // The application's executable lives in <prefix>/bin/: welcomed. The same program
    // anywhere else is refused.
    EXPECT_EQ(helloFrom(prefix() / "bin" / "vazadar", hello(app)), R"({"productVersion":"0.2.12","protocol":1,"type":"welcome"})");
    fs::copy_file(prefix() / "bin" / "vazadar", temp / "impostor");
    EXPECT_EQ(helloFrom(temp / "impostor", hello(app)), R"({"code":"auth_failed","message":"handshake refused","type":"error"})");

    // A registration of another module is not bound to the executable (this test process).
    auto store = RegistrationStore::open(services() / "registrations");
    auto memory = store->create({"memory"});
    ASSERT_TRUE(memory);
    auto client = testing::HookSocketClient::unixSocket(socketPath());
    client.writeLine(hello(*memory).insert(1, R"("module":"memory",)"));
    EXPECT_EQ(client.readLine(), R"({"productVersion":"0.2.12","protocol":1,"type":"welcome"})");
    client.writeLine(R"({"jsonrpc":"2.0","id":1,"method":"echo"})");
    auto echoed = client.readLine();
    ASSERT_TRUE(echoed);
    // Start-up reached the core in order: configuration, a first index slice, reconcile.
    const JSONValue reply = *JSONValue::decode(*echoed);
    const JSONValue::Array& calls = *reply.member("result")->member("calls")->arrayValue();
    std::vector<std::string> seen;
    for (const auto& call : calls) seen.emplace_back(*call.stringValue());
    EXPECT_EQ(seen.front(), "configure:" + home().string());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "indexTick"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "spawnSupervisor:reconcile"), seen.end());
    EXPECT_EQ(seen.back(), "echo");

    // SIGTERM with a parked call and a drain that waits for the marker: the socket goes
    // before the drain ends, the parked caller is closed and the helper exits 0.
    client.writeLine(R"({"jsonrpc":"2.0","id":2,"method":"park","params":{"key":"k#1"}})");
    auto other = testing::HookSocketClient::unixSocket(socketPath());
    other.writeLine(hello(*memory).insert(1, R"("module":"memory",)"));
    EXPECT_TRUE(other.readLine());
    other.writeLine(R"({"jsonrpc":"2.0","id":3,"method":"echo"})");
    ASSERT_TRUE(other.readLine());
    terminate_->store(true);
    ASSERT_TRUE(testing::waitFor([&] { return !fs::exists(fs::symlink_status(socketPath())); }));
    EXPECT_EQ(helper_.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    testing::writeFile(temp / "drain-done", "");
    auto output = helper_.get();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0) << log();
    EXPECT_TRUE(client.closedWithoutMore());
    EXPECT_EQ(log(), "vazadar-services: listening on " + socketPath() + " (version 0.2.12, protocol 1)\n"
                              "vazadar-services: signal received: draining before exit\n");
}

TEST_F(ServicesProgramTest, RelativeServicesFolderKeepsARelativeSocketAndHomeDirOnlyConfigures) {
    testing::writeFile(temp / "drain-done", "");
    start({"--services-dir", "rel/dir", "--home-dir", "/elsewhere"});
    EXPECT_TRUE(fs::exists(temp / "rel" / "dir" / "vazadar.sock"));
    auto client = testing::HookSocketClient::unixSocket((temp / "rel" / "dir" / "vazadar.sock").string());
    auto store = RegistrationStore::open(temp / "rel" / "dir" / "registrations");
    ASSERT_TRUE(store);
    auto memory = store->create({"memory"});
    ASSERT_TRUE(memory);
    client.writeLine(hello(*memory).insert(1, R"("module":"memory",)"));
    EXPECT_TRUE(client.readLine());
    client.writeLine(R"({"jsonrpc":"2.0","id":1,"method":"echo"})");
    auto echoed = client.readLine();
    ASSERT_TRUE(echoed);
    // The configuration carries the given home.
    EXPECT_NE(echoed->find(R"("configure:/elsewhere")"), std::string::npos) << *echoed;
    auto output = stop();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0);
    EXPECT_TRUE(log().starts_with("vazadar-services: listening on rel/dir/vazadar.sock (version 0.2.12, protocol 1)\n")) << log();
    EXPECT_FALSE(fs::exists(home() / ".local"));
}

TEST_F(ServicesProgramTest, TheShippedCoreAnswersTheApplication) {
    testing::writeFile(prefix() / "share" / "vazadar" / "vazadar-core.js", testing::readFile(testing::coreScript()));
    start();
    // The application's hello and first request, from the install's bin.
    ProcessRunRequest client;
    client.executable = prefix() / "bin" / "vazadar";
    client.arguments = {socketPath(), hello(native())};
    client.timeout = 20;
    auto welcomed = ProcessRunner::runBlocking(client);
    ASSERT_TRUE(welcomed);
    EXPECT_EQ(welcomed->stdout, R"({"productVersion":"0.2.12","protocol":1,"type":"welcome"})");
    // The core's answers through an MCP registration it issued to the application.
    auto store = RegistrationStore::open(services() / "registrations");
    auto spawn = store->create({"spawn"});
    ASSERT_TRUE(spawn);
    auto mcp = testing::HookSocketClient::unixSocket(socketPath());
    mcp.writeLine(hello(*spawn).insert(1, R"("module":"spawn",)"));
    EXPECT_TRUE(mcp.readLine());
    mcp.writeLine(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(mcp.readLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    // Its registration is not in the core's table: the file alone grants nothing else.
    mcp.writeLine(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    EXPECT_EQ(mcp.readLine(), R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found"}})");
    auto output = stop();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0);
}

}  // namespace
}  // namespace vazadar
