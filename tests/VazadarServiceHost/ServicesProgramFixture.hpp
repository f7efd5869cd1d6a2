#pragma once
// The real vazadar-services program in a temp install (the binary and a core script copied,
// not linked, so the resolved executable lies in the install) with a temp HOME.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

namespace fs = std::filesystem;
using Output = std::expected<ProcessOutput, ProcessRunnerError>;

class ServicesProgramFixture : public ::testing::Test {
protected:
    // The core script the install ships.
    virtual std::string core() const = 0;
    void SetUp() override {
        fs::create_directories(prefix() / "bin");
        fs::create_directories(prefix() / "libexec" / "vazadar");
        fs::create_directories(prefix() / "share" / "vazadar");
        fs::create_directories(home());
        fs::copy_file(servicesProgram(), program());
        fs::copy_file(servicesHelloClientProgram(), prefix() / "bin" / "vazadar");
        writeFile(prefix() / "share" / "vazadar" / "vazadar-core.js", core());
    }
    fs::path prefix() const { return temp / "p"; }
    fs::path home() const { return temp / "h"; }
    fs::path program() const { return prefix() / "libexec" / "vazadar" / "vazadar-services"; }
    fs::path services() const { return temp / "s"; }
    std::string socketPath() const { return (services() / "vazadar.sock").string(); }

    ProcessRunRequest request(std::vector<std::string> arguments) const {
        ProcessRunRequest request;
        request.executable = program();
        request.arguments = std::move(arguments);
        request.environment = std::map<std::string, std::string>{{"HOME", home().string()}, {"PATH", "/usr/bin:/bin"}};
        request.timeout = 60;
        request.terminateGrace = 30;
        return request;
    }
    Output run(std::vector<std::string> arguments) const { return ProcessRunner::runBlocking(request(std::move(arguments))); }

    // Starts the helper in the temp folder and waits until it logged that it listens. Its log
    // goes to a file the test reads while it runs.
    void start(std::vector<std::string> arguments = {}) {
        if (arguments.empty()) arguments = {"--services-dir", services().string()};
        auto owner = request({});
        owner.executable = "/bin/sh";
        owner.arguments = {"-c", "cd \"$0\" && exec \"$@\" 2>>\"$0/helper.log\"", temp.path().string(), program().string()};
        owner.arguments.insert(owner.arguments.end(), arguments.begin(), arguments.end());
        owner.shouldCancel = [flag = terminate_] { return flag->load(); };
        helper_ = ProcessRunner::run(std::move(owner));
        ASSERT_TRUE(waitFor([&, before = listenings()] { return listenings() > before; })) << "the helper did not start";
    }
    size_t listenings() const {
        const std::string text = log();
        size_t count = 0;
        for (size_t at = text.find("listening on "); at != std::string::npos; at = text.find("listening on ", at + 1)) ++count;
        return count;
    }
    std::string log() const { return fs::exists(temp / "helper.log") ? readFile(temp / "helper.log") : std::string(); }
    // SIGTERM; the exit once the helper ended.
    Output stop() {
        terminate_->store(true);
        return helper_.get();
    }

    // The native registration the helper wrote (before it logged that it listens).
    Registration native() {
        auto store = RegistrationStore::open(services() / "registrations");
        EXPECT_TRUE(store);
        for (const auto& entry : fs::directory_iterator(services() / "registrations")) {
            auto found = store->lookup(entry.path().stem().string());
            if (found && found->modules == std::vector<std::string>{"native"}) return *found;
        }
        ADD_FAILURE() << "no native registration";
        return {};
    }
    static std::string hello(const Registration& r) {
        return *JSONValue(JSONValue::Object{{"type", JSONValue("hello")},
                                            {"registration", JSONValue(r.id)},
                                            {"secret", JSONValue(r.secret)},
                                            {"protocol", JSONValue(1)},
                                            {"productVersion", JSONValue("0.2.12")}})
                    .sortedJSONData();
    }
    // What the hello client answers when run from `executable`.
    std::string helloFrom(const fs::path& executable, const std::string& line) {
        ProcessRunRequest client;
        client.executable = executable;
        client.arguments = {socketPath(), line};
        client.timeout = 20;
        auto output = ProcessRunner::runBlocking(client);
        EXPECT_TRUE(output);
        return output ? output->stdout : "";
    }

    TempFolder temp{"vzs"};
    std::shared_ptr<std::atomic<bool>> terminate_ = std::make_shared<std::atomic<bool>>(false);
    std::future<Output> helper_;
};

}  // namespace vazadar::testing
