#include "VazadarSessions/Sources/Antigravity/AntigravityQuestionEndpoint.hpp"

#include <charconv>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Net/LoopbackHTTPClient.hpp"
#include "VazadarPlatform/Net/LoopbackListeningPorts.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Records/ProcessInspection.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityApplication.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

constexpr std::string_view servicePath = "/exa.language_server_pb.LanguageServerService/";

std::string shortestDecimal(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

// The token the server expects now, read from its command line and environment.
std::optional<std::pair<std::string, AntigravityTokenSource>> currentToken(int32_t pid, const std::string& version) {
    auto area = processArgumentsData(pid);
    if (!area) return std::nullopt;
    auto lookup = processEnvironmentValue(AntigravityServerDiscovery::tokenVariable, *area);
    if (!lookup) return std::nullopt;
    return AntigravityServerDiscovery::resolveToken(lookup->arguments, lookup->value, version);
}

bool listensOn(int32_t pid, uint16_t port) {
    auto ports = listeningLoopbackPorts(pid);
    return std::binary_search(ports.begin(), ports.end(), port);
}

LoopbackHTTPClient::Request rpcRequest(const AntigravityQuestionEndpoint::Endpoint& endpoint, std::string_view method,
                                       std::string body, size_t limit, double timeout) {
    LoopbackHTTPClient::Request request;
    request.method = "POST";
    request.port = endpoint.port;
    request.target = std::string(servicePath) + std::string(method);
    request.headers = {{"Content-Type", "application/json"},
                       {"Connect-Protocol-Version", "1"},
                       {"x-codeium-csrf-token", endpoint.token}};
    request.body = std::move(body);
    request.bodyLimit = limit;
    request.timeout = timeout;
    return request;
}

}  // namespace

std::shared_ptr<AntigravityQuestionEndpoint> AntigravityQuestionEndpoint::create(const AntigravityApplication& app) {
    return create(app, Probe{}, Timing{});
}

std::shared_ptr<AntigravityQuestionEndpoint> AntigravityQuestionEndpoint::create(const AntigravityApplication& app,
                                                                                 Probe probe, Timing timing) {
    return std::shared_ptr<AntigravityQuestionEndpoint>(new AntigravityQuestionEndpoint(app, std::move(probe), timing));
}

AntigravityQuestionEndpoint::AntigravityQuestionEndpoint(const AntigravityApplication& app, Probe probe, Timing timing)
    : app_(app), probe_(std::move(probe)), timing_(timing) {}

AntigravityQuestionEndpoint::~AntigravityQuestionEndpoint() {
    std::lock_guard guard(lock_);
    if (activeSession_) activeSession_->cancelAll();
}

std::string AntigravityQuestionEndpoint::ownerOf(const Endpoint& endpoint) {
    std::string text = std::to_string(endpoint.pid) + ":" + shortestDecimal(endpoint.started.timeIntervalSince1970()) +
                       ":" + std::to_string(endpoint.port) + ":" + endpoint.token;
    return sha256Hex(text);
}

bool AntigravityQuestionEndpoint::isCurrent(const Endpoint& endpoint) const {
    if (probe_.isCurrent) return probe_.isCurrent(endpoint.identity());
    return endpointIsCurrent(endpoint);
}

bool AntigravityQuestionEndpoint::endpointIsCurrent(const Endpoint& endpoint) const {
    if (!AntigravityServerDiscovery::isSameProcess(endpoint.pid, endpoint.binary, endpoint.started, endpoint.appPID, app_))
        return false;
    auto token = currentToken(endpoint.pid, endpoint.version);
    if (!token || token->first != endpoint.token || token->second != endpoint.tokenSource) return false;
    return listensOn(endpoint.pid, endpoint.port);
}

bool AntigravityQuestionEndpoint::rootPageMatches(std::string_view page, const std::string& token,
                                                  AntigravityTokenSource source, const std::string& version) {
    if (!AntigravityServerDiscovery::validBundleVersion(version)) return false;
    if (page.find(R"("productName":"antigravity")") == std::string_view::npos) return false;
    if (page.find(R"("appVersion":")" + version + "\"") == std::string_view::npos) return false;
    if (page.find("/main.js") == std::string_view::npos) return false;
    if (source == AntigravityTokenSource::environment && page.find(R"("csrfToken":"")") != std::string_view::npos)
        return true;
    return page.find(R"("csrfToken":")" + token + "\"") != std::string_view::npos;
}

bool AntigravityQuestionEndpoint::probeRootPage(const Endpoint& endpoint) const {
    LoopbackHTTPClient::Request request;
    request.port = endpoint.port;
    request.bodyLimit = rootPageLimit;
    request.timeout = timing_.probeWait;
    auto reply = LoopbackHTTPClient::fetch(request);
    if (!reply || reply->status != 200 || !unicode::isValidUTF8(reply->body)) return false;
    if (!rootPageMatches(reply->body, endpoint.token, endpoint.tokenSource, endpoint.version)) return false;
    return endpointIsCurrent(endpoint);
}

std::optional<AntigravityQuestionEndpoint::Endpoint> AntigravityQuestionEndpoint::resolve() {
    std::optional<Endpoint> result;
    {
        std::lock_guard guard(lock_);
        if (cached_ && isCurrent(*cached_)) {
            result = cached_;
        } else {
            cached_.reset();
            dropActiveSession();
            result = lookUp();
            if (result) {
                result->owner = ownerOf(*result);
                cached_ = result;
            }
        }
    }
    releaseRetired();
    return result;
}

std::optional<AntigravityQuestionEndpoint::Endpoint> AntigravityQuestionEndpoint::lookUp() {
    if (probe_.seed) {
        auto seed = probe_.seed();
        if (!seed) return std::nullopt;
        Endpoint endpoint{seed->pid,  seed->appPID,      seed->started, seed->binary, seed->port,
                          seed->token, seed->tokenSource, "",            seed->version};
        if (!isCurrent(endpoint)) return std::nullopt;
        return endpoint;
    }
    auto server = AntigravityServerDiscovery::findVerifiedServer(app_);
    if (!server) return std::nullopt;
    auto token = currentToken(server->pid, server->version);
    if (!token) return std::nullopt;
    size_t probed = 0;
    for (uint16_t port : listeningLoopbackPorts(server->pid)) {
        std::tuple key{server->pid, server->started.secondsSinceReferenceDate, port, token->first};
        if (failedProbes_.contains(key)) continue;
        if (probed >= timing_.maxProbedPorts) break;
        Endpoint endpoint{server->pid,  server->appPID, server->started, server->binary, port,
                          token->first, token->second,  "",              server->version};
        if (!endpointIsCurrent(endpoint)) continue;
        ++probed;
        if (probeRootPage(endpoint)) return endpoint;
        if (failedProbes_.size() >= 256) failedProbes_.clear();
        failedProbes_.insert(key);
    }
    return std::nullopt;
}

void AntigravityQuestionEndpoint::forget() {
    {
        std::lock_guard guard(lock_);
        cached_.reset();
        dropActiveSession();
    }
    releaseRetired();
}

void AntigravityQuestionEndpoint::dropActiveSession() {
    if (!activeSession_) return;
    activeSession_->cancelAll();
    retired_.push_back(std::move(activeSession_));
    activeSession_.reset();
    activeIdentity_.reset();
    ++sessionsInvalidated_;
}

void AntigravityQuestionEndpoint::releaseRetired() {
    std::vector<std::shared_ptr<LoopbackHTTPClient>> retired;
    {
        std::lock_guard guard(lock_);
        retired.swap(retired_);
    }
    // Completions of the retired clients hold no reference to them, so this is the last one
    // unless a completion is running right now; then that thread ends it.
}

std::shared_ptr<LoopbackHTTPClient> AntigravityQuestionEndpoint::session(const Endpoint& endpoint) {
    std::shared_ptr<LoopbackHTTPClient> result;
    {
        std::lock_guard guard(lock_);
        if (!activeSession_ || activeIdentity_ != endpoint.identity()) {
            dropActiveSession();
            activeSession_ = std::make_shared<LoopbackHTTPClient>("com.vazadar.antigravity.language-server");
            activeIdentity_ = endpoint.identity();
            ++sessionsCreated_;
        }
        result = activeSession_;
    }
    releaseRetired();
    return result;
}

int64_t AntigravityQuestionEndpoint::sessionsCreated() const {
    std::lock_guard guard(lock_);
    return sessionsCreated_;
}

int64_t AntigravityQuestionEndpoint::sessionsInvalidated() const {
    std::lock_guard guard(lock_);
    return sessionsInvalidated_;
}

std::optional<AntigravityQuestionEndpoint::ServerPorts> AntigravityQuestionEndpoint::verifiedServerPorts() const {
    auto server = AntigravityServerDiscovery::findVerifiedServer(app_);
    if (!server) return std::nullopt;
    ServerPorts ports;
    ports.appPID = server->appPID;
    for (auto port : listeningLoopbackPorts(server->appPID)) ports.appPorts.insert(port);
    for (auto port : listeningLoopbackPorts(server->pid)) ports.serverPorts.insert(port);
    if (!AntigravityServerDiscovery::serverIsCurrent(*server, app_) || ports.serverPorts.empty()) return std::nullopt;
    return ports;
}

void AntigravityQuestionEndpoint::readSteps(const std::string& cascadeID, int64_t stepOffset, const Endpoint& endpoint,
                                            std::function<void(std::optional<std::string>)> completion) {
    if (!isAntigravityUUID(cascadeID) || stepOffset < 0 || stepOffset > 1'000'000 || !isCurrent(endpoint))
        return completion(std::nullopt);
    auto body = JSONValue(JSONValue::Object{
                              {"cascadeId", cascadeID}, {"stepOffset", stepOffset}, {"disableRehydration", true}})
                    .sortedJSONData();
    if (!body) return completion(std::nullopt);
    auto client = session(endpoint);
    std::weak_ptr<AntigravityQuestionEndpoint> weak = weak_from_this();
    client->send(rpcRequest(endpoint, "GetCascadeTrajectorySteps", std::move(*body), stepsReplyLimit, timing_.requestTimeout),
                 [weak, endpoint, completion = std::move(completion)](LoopbackHTTPClient::Result reply) {
                     auto self = weak.lock();
                     if (!self || !reply || reply->status != 200 || !self->isCurrent(endpoint))
                         return completion(std::nullopt);
                     completion(std::move(reply->body));
                 });
}

void AntigravityQuestionEndpoint::send(std::string body, const Endpoint& endpoint, std::function<void(bool)> completion) {
    if (!isCurrent(endpoint) || body.size() > answerLimit) return completion(false);
    auto client = session(endpoint);
    std::weak_ptr<AntigravityQuestionEndpoint> weak = weak_from_this();
    client->send(rpcRequest(endpoint, "HandleCascadeUserInteraction", std::move(body), answerLimit, timing_.requestTimeout),
                 [weak, endpoint, completion = std::move(completion)](LoopbackHTTPClient::Result reply) {
                     auto self = weak.lock();
                     if (!self || !reply || !self->isCurrent(endpoint) || reply->status != 200 || reply->body.empty())
                         return completion(false);
                     auto decoded = JSONValue::decode(reply->body);
                     const auto* object = decoded ? decoded->objectValue() : nullptr;
                     completion(object && object->empty());
                 });
}

AntigravityQuestionTransport AntigravityQuestionEndpoint::questionTransport(const Endpoint& endpoint) {
    std::weak_ptr<AntigravityQuestionEndpoint> weak = weak_from_this();
    AntigravityQuestionTransport transport;
    transport.owner = endpoint.owner;
    transport.validatedAtLookup = true;
    transport.isCurrent = [weak, endpoint] {
        auto self = weak.lock();
        return self && self->isCurrent(endpoint);
    };
    transport.send = [weak, endpoint](std::string body, std::function<void(bool)> completion) {
        auto self = weak.lock();
        if (!self) return completion(false);
        self->send(std::move(body), endpoint, std::move(completion));
    };
    return transport;
}

AntigravityTextTransport AntigravityQuestionEndpoint::textTransport(const Endpoint& endpoint) {
    std::weak_ptr<AntigravityQuestionEndpoint> weak = weak_from_this();
    AntigravityTextTransport transport;
    transport.owner = endpoint.owner;
    transport.validatedAtLookup = true;
    transport.isCurrent = [weak, endpoint] {
        auto self = weak.lock();
        return self && self->isCurrent(endpoint);
    };
    transport.readSteps = [weak, endpoint](std::string cascadeID, int64_t stepOffset,
                                           std::function<void(std::optional<std::string>)> completion) {
        auto self = weak.lock();
        if (!self) return completion(std::nullopt);
        self->readSteps(cascadeID, stepOffset, endpoint, std::move(completion));
    };
    return transport;
}

}  // namespace vazadar
