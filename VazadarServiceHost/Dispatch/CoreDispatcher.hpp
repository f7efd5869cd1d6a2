#pragma once
// The one dispatcher of the services socket: every request of an authenticated connection
// goes to the domain core's "dispatch" with a description of its caller. Around that call it
// maps older MCP protocol versions, turns the core's "park" and "wake" instructions into
// parked calls, runs the host's follow-up steps and tells the core when a connection closes.
// Every call runs on the server's queue and makes a synchronous hop onto the core's queue.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarServiceHost/Server/ServicesDispatcher.hpp"

namespace vazadar {

class CoreRuntime;
class RegistrationStore;
class SpawnDispatchLauncher;

class CoreDispatcher final : public ServicesDispatcher {
public:
    using Log = std::function<void(const std::string&)>;

    // What a follow-up step sees of one request whose core reply was an object.
    struct FollowUpContext {
        const AuthenticatedPeer& peer;
        const JSONValue& request;
    };
    // A host-side step after the core's reply (run in order); it may change the reply object
    // and answers whether it did, which makes the reply be re-encoded.
    using FollowUp = std::function<bool(const FollowUpContext& context, JSONValue::Object& reply)>;

    // The MCP protocol versions older clients ask for and the one the core speaks instead.
    static constexpr std::string_view coreMCPProtocolVersion = "2026-07-28";

    CoreDispatcher(std::shared_ptr<CoreRuntime> runtime, std::shared_ptr<const RegistrationStore> registrations,
                   std::string homeDirectory, std::string productVersion, Log log);

    DispatchOutcome dispatch(const std::string& line, const AuthenticatedPeer& peer) override;
    std::string wake(const std::string& key) override;
    void connectionClosed(const AuthenticatedPeer& peer) override;

    // Steps run after every core reply that is an object, in the order added. Set up before
    // the server starts.
    void addFollowUp(FollowUp followUp) { followUps_.push_back(std::move(followUp)); }
    void setOnIndexWork(std::function<void()> onIndexWork) { onIndexWork_ = std::move(onIndexWork); }
    void setRunRoot(std::filesystem::path runRoot) { runRoot_ = std::move(runRoot); }
    void setSpawnDriver(std::shared_ptr<SpawnDispatchLauncher> driver) { spawnDriver_ = std::move(driver); }

    const std::function<void()>& onIndexWork() const { return onIndexWork_; }
    const std::optional<std::filesystem::path>& runRoot() const { return runRoot_; }
    const std::shared_ptr<SpawnDispatchLauncher>& spawnDriver() const { return spawnDriver_; }
    CoreRuntime& runtime() { return *runtime_; }
    const Log& log() const { return log_; }
    // The configuration handed to the core: ownerDeveloperMode, allowUncertifiedSpawn,
    // productVersion and homeDir.
    const JSONValue::Object& config() const { return config_; }

    // Hands `config` to the core's "service.configureService" and gives its result text;
    // nothing when that failed (logged).
    std::optional<std::string> applyConfig();
    // Tells the core's spawn supervisor that queued work may start and, when it agrees and a
    // spawn driver is set, asks the driver for a launch pass.
    void signalSpawnReadiness();

    // The object a park key belongs to: the part before its last "#", or the whole key.
    static std::string objectName(const std::string& key);

private:
    friend class CoreDispatcherTestAccess;

    // The host's own answer to the application's "service.configure".
    std::string answerConfigure(const JSONValue* id);

    // Takes `key` out of the sets of its object; an emptied set goes.
    void forgetParkedObjectKey(const std::string& key);

    Log log_;
    std::shared_ptr<CoreRuntime> runtime_;
    std::shared_ptr<const RegistrationStore> registrations_;
    std::function<void()> onIndexWork_;
    std::optional<std::filesystem::path> runRoot_;
    std::shared_ptr<SpawnDispatchLauncher> spawnDriver_;
    // The park keys of each connection's parked calls.
    std::map<std::string, std::set<std::string>> keysByConnection_;
    // Keys whose connection closed before their call was answered.
    std::set<std::string> droppedKeys_;
    // The park keys waiting on each object.
    std::map<std::string, std::set<std::string>> parkedByObject_;
    JSONValue::Object config_;
    std::vector<FollowUp> followUps_;
};

}  // namespace vazadar
