#pragma once
// The real vazadar-services with the shipped core and vazadar-mcp, copied into a temp install
// (no bin/vazadar, so any client of this user may speak for the application) with a temp HOME.
// The helper runs until the value goes; the application's side is a raw client holding the
// native registration.
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

class ServicesInstall {
public:
    ServicesInstall() {
        namespace fs = std::filesystem;
        fs::create_directories(prefix() / "libexec" / "vazadar");
        fs::create_directories(prefix() / "share" / "vazadar");
        fs::create_directories(home());
        fs::copy_file(servicesProgram(), prefix() / "libexec" / "vazadar" / "vazadar-services");
        fs::copy_file(mcpProgram(), mcp());
        fs::copy_file(coreScript(), prefix() / "share" / "vazadar" / "vazadar-core.js");
    }
    ~ServicesInstall() { stop(); }
    ServicesInstall(const ServicesInstall&) = delete;
    ServicesInstall& operator=(const ServicesInstall&) = delete;

    std::filesystem::path prefix() const { return temp_ / "p"; }
    std::filesystem::path home() const { return temp_ / "h"; }
    std::filesystem::path mcp() const { return prefix() / "libexec" / "vazadar" / "vazadar-mcp"; }
    std::filesystem::path services() const { return home() / ".local" / "share" / "Vazadar" / "services"; }
    std::string socketPath() const { return (services() / "vazadar.sock").string(); }

    // Starts the helper and waits until it listens.
    bool start() {
        ProcessRunRequest request;
        request.executable = "/bin/sh";
        request.arguments = {"-c", "exec \"$1\" 2>>\"$0\"", (temp_ / "helper.log").string(),
                             (prefix() / "libexec" / "vazadar" / "vazadar-services").string()};
        request.environment = std::map<std::string, std::string>{{"HOME", home().string()}, {"PATH", "/usr/bin:/bin"}};
        request.timeout = 600;
        request.terminateGrace = 30;
        request.shouldCancel = [flag = terminate_] { return flag->load(); };
        helper_ = ProcessRunner::run(std::move(request));
        return waitFor([&] { return log().find("listening on ") != std::string::npos; });
    }
    void stop() {
        if (!helper_.valid()) return;
        terminate_->store(true);
        helper_.get();
    }
    std::string log() const {
        return std::filesystem::exists(temp_ / "helper.log") ? readFile(temp_ / "helper.log") : std::string();
    }

    // A request of the application on its own connection; the reply's "result", or none.
    std::optional<JSONValue> applicationCall(const std::string& method, JSONValue::Object params) {
        if (!application_.connected()) {
            auto store = RegistrationStore::open(services() / "registrations");
            if (!store) return std::nullopt;
            std::optional<Registration> native;
            for (const auto& entry : std::filesystem::directory_iterator(services() / "registrations")) {
                auto found = store->lookup(entry.path().stem().string());
                if (found && found->modules == std::vector<std::string>{"native"}) native = *found;
            }
            if (!native) return std::nullopt;
            application_ = HookSocketClient::unixSocket(socketPath());
            application_.writeLine(*JSONValue(JSONValue::Object{{"type", JSONValue("hello")},
                                                                {"registration", JSONValue(native->id)},
                                                                {"secret", JSONValue(native->secret)},
                                                                {"protocol", JSONValue(1)},
                                                                {"productVersion", JSONValue("0.2.12")}})
                                       .sortedJSONData());
            if (!application_.readLine()) return std::nullopt;
        }
        application_.writeLine(*JSONValue(JSONValue::Object{{"jsonrpc", JSONValue("2.0")},
                                                            {"id", JSONValue(++lastID_)},
                                                            {"method", JSONValue(method)},
                                                            {"params", JSONValue(std::move(params))}})
                                    .sortedJSONData());
        auto line = application_.readLine();
        if (!line) return std::nullopt;
        auto reply = JSONValue::decode(*line);
        if (!reply || !reply->member("result")) return std::nullopt;
        return *reply->member("result");
    }
    // A registration the core issued for `modules`; its id.
    std::optional<std::string> issueRegistration(const std::vector<std::string>& modules) {
        JSONValue::Array names;
        for (const auto& m : modules) names.emplace_back(m);
        auto result = applicationCall("registrations.create", {{"modules", JSONValue(std::move(names))}});
        if (!result || !result->member("registration")) return std::nullopt;
        auto id = result->member("registration")->member("registrationId");
        return id && id->stringValue() ? std::optional<std::string>(*id->stringValue()) : std::nullopt;
    }

private:
    TempFolder temp_{"vzi"};
    std::shared_ptr<std::atomic<bool>> terminate_ = std::make_shared<std::atomic<bool>>(false);
    std::future<std::expected<ProcessOutput, ProcessRunnerError>> helper_;
    HookSocketClient application_;
    int lastID_ = 0;
};

}  // namespace vazadar::testing
