#pragma once
// The computer's client of the relay service: one long-lived receive connection (a WebSocket,
// long polling after repeated failures), envelope posts, and the control messages of the relay
// pad tunnel. Every request and the upgrade are signed with the device key.
//
// Everything runs on the client's own queue; the public members may be called from any
// thread. The state is guarded by one lock that is never held across a callback or a socket
// operation. The inbound callbacks run one at a time on the queue, in the order the relay sent
// their messages, and the next message is read only after the callback returns.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "VazadarContracts/Services/RelayClientConnecting.hpp"
#include "VazadarPhonePad/Relay/RelayCoreError.hpp"
#include "VazadarPhonePad/Relay/RelaySigningKeyPair.hpp"
#include "VazadarPhonePad/Relay/RelayWireEnvelope.hpp"
#include "VazadarPhonePad/RelayNet/AwayRelayInboundFrame.hpp"
#include "VazadarPhonePad/RelayNet/AwayRelaySendResult.hpp"
#include "VazadarPhonePad/RelayNet/RelayBackoffPolicy.hpp"
#include "VazadarPhonePad/RelayNet/RelayConnectionStatus.hpp"
#include "VazadarPhonePad/RelayNet/RelayCursors.hpp"
#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"
#include "VazadarPhonePad/RelayNet/RelayHTTPExecuting.hpp"
#include "VazadarPhonePad/RelayNet/RelayWebSocketFactory.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

class PreferencesStore;
class QueueTimer;
class RelayRouteStore;
class SerialQueue;

class RelayClient : public RelayClientConnecting, public std::enable_shared_from_this<RelayClient> {
public:
    // The preference naming the relay service's "https://" base address; unset or empty: the
    // relay is not configured.
    static constexpr std::string_view baseURLKey = "vazadar.app.relayBaseURL";
    // The preference's value; nothing unless it is an "https://" URL.
    static std::optional<std::string> defaultBaseURL(const PreferencesStore& defaults);

    static constexpr double defaultSendTimeout = 10;
    static constexpr double pollRequestTimeout = 25;
    static constexpr double enrolTimeout = 15;
    static constexpr double deleteTimeout = 10;

    struct Config {
        std::string baseURL;
        std::string macId;
        std::shared_ptr<const RelayRouteStore> routeStore;
        std::shared_ptr<RelayHTTPExecuting> http;
        std::shared_ptr<RelayWebSocketFactory> webSockets;
        RelayBackoffPolicy backoff = RelayBackoffPolicy::application();
        std::function<Date()> now;
        // The pause actually taken for each back-off pause; by default the same. Tests record
        // the pauses and take none.
        std::function<double(double seconds)> pauses;
    };

    // Callbacks, installed once before `runLoop`. They run on the client's queue.
    struct Handlers {
        std::function<void(const RelayConnectionStatus&)> onStatusChanged;
        std::function<void(const AwayRelayInboundFrame&)> onInboundFrame;
        // (fingerprint, name), or nothing.
        std::function<std::optional<std::pair<std::string, std::string>>()> hostRegistrationInfo;
        std::function<void(const std::string& tunnelId, const std::string& phoneId, const std::optional<std::string>& phoneEdPub,
                           const std::string& macId)>
            onTunnelOpen;
        std::function<void(const std::string& tunnelId, const std::string& ep, const std::string& nonce, const std::string& sig)>
            onTunnelInit;
        std::function<void(const std::string& tunnelId, uint64_t seq, const std::string& ct)> onTunnelData;
        std::function<void(const std::string& tunnelId, const std::optional<std::string>& reason)> onTunnelClose;
        std::function<void()> onWebSocketDisconnected;
    };

    // `signingKey` is the device key that signs the client's own requests.
    static std::shared_ptr<RelayClient> make(RelaySigningKeyPair signingKey, Config config, Handlers handlers = {});
    // Stops first.
    ~RelayClient() override;
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    // Starts the receive loop unless it runs.
    void runLoop();
    // Ends the loop and the socket (1000 "disconnect"), then reports `disconnected`.
    void stop() override;
    void networkPathChanged() { wake("path_changed"); }
    void systemDidWake() { wake("system_wake"); }
    void retryNow() { wake("retry_now"); }
    // Closes the socket with 1001 and the reason and restarts a running loop at once.
    void wake(const std::string& reason);
    void reconnect(const std::string& reason) override { wake(reason); }

    RelayConnectionStatus status() const;
    int64_t consecutiveFailures() const;
    int64_t cursor(std::string_view routeText) const;
    bool isReachable() const;

    // The four signed headers of a request; fails when no nonce or signature can be made.
    std::expected<RelayHTTPHeaders, RelayCoreError> signedHeaders(std::string_view method, std::string_view path, std::string_view body,
                                                           std::optional<std::string> nonce = std::nullopt,
                                                           const RelaySigningKeyPair* key = nullptr) const;

    // Posts one envelope (limit clamped to 0.05…10 s). The completion runs on the queue.
    void send(const RelayWireEnvelope& envelope, double timeout, std::function<void(AwayRelaySendResult)> completion);
    void send(const RelayWireEnvelope& envelope, std::function<void(AwayRelaySendResult)> completion) {
        send(envelope, defaultSendTimeout, std::move(completion));
    }

    // The enrolment requests, signed with the key the caller passes. A transport failure, a
    // signing failure, or the reply's error.
    struct TransportFailure {
        bool operator==(const TransportFailure&) const = default;
    };
    using EnrolmentFailure = std::variant<RelayCoreError, RelayEnrolmentError, TransportFailure>;
    // POST /v1/route/enroll with the request object; the reply object of a 200 or 201.
    void enrol(const JSON& request, const RelaySigningKeyPair& key, std::function<void(std::expected<JSON, EnrolmentFailure>)> completion);
    // DELETE /v1/route/<id>; 2xx, 404 and 410 count as removed.
    void deleteRoute(const std::string& routeId, const RelaySigningKeyPair& key,
                     std::function<void(std::expected<void, EnrolmentFailure>)> completion);

    // Sends "ping" on the live socket; false without one or when the send fails.
    void ping(std::function<void(bool sent)> completion);

    // Queue a message on the current socket's send chain; without a socket it is dropped.
    // False when the object cannot be written.
    bool sendJSON(const JSON& object, std::function<void(bool sent)> completion = nullptr);
    // One pad tunnel record. The completion runs once its text has left, or at once when it
    // cannot (no socket, or the socket is gone): the caller keeps one record in flight.
    void tunnelData(const std::string& tunnelId, uint64_t seq, const std::string& ct, std::function<void(bool sent)> completion);
    void sendTunnelClose(const std::string& tunnelId, const std::optional<std::string>& reason);
    void sendTunnelAccept(const std::string& tunnelId, const std::string& ep, const std::string& nonce, const std::string& cert,
                          const std::string& sig);
    void sendHostRegister() override;

    struct Session;

private:
    RelayClient(RelaySigningKeyPair signingKey, Config config, Handlers handlers);

    // Ends the loop, its pause and the socket (closed with `code` and `reason`) and clears the
    // failure count and the fallback start. Whether a loop ran.
    bool closeEverything(uint16_t code, const std::string& reason);
    void iterate(uint64_t loop);
    void pause(uint64_t loop, double seconds);
    void runWebSocketSession(uint64_t loop);
    void sessionOpened(uint64_t loop, std::shared_ptr<RelayWebSocketConnection> socket);
    void sendSessionStart(const std::shared_ptr<Session>& session);
    void receiveNext(const std::shared_ptr<Session>& session);
    void handleMessage(const std::shared_ptr<Session>& session, const std::string& text);
    void sessionEnded(const std::shared_ptr<Session>& session, bool failedStart);
    void endSession(const std::shared_ptr<Session>& session);
    void pingLater(const std::shared_ptr<Session>& session);
    void pollOnce(uint64_t loop, int wait);
    double recordFailure();
    void setStatus(const RelayConnectionStatus& status);
    bool loopCurrent(uint64_t loop) const;
    std::string requestURL(std::string_view path, std::optional<std::string_view> query = std::nullopt) const;
    std::optional<std::string> hostRegisterText() const;
    void enqueue(std::string text, bool markHostRegister, std::function<void(bool sent)> completion);
    void log(const std::string& message) const;

    RelaySigningKeyPair signingKey_;
    Config config_;
    Handlers handlers_;
    std::shared_ptr<SerialQueue> queue_;

    mutable std::mutex lock_;
    RelayConnectionStatus status_ = RelayConnectionStatus::disconnected();
    int64_t consecutiveFailures_ = 0;
    RelayCursors cursors_;
    std::optional<Date> inPollFallbackSince_;
    std::shared_ptr<Session> activeSession_;
    // The running loop's number; a loop whose number is no longer current ends.
    uint64_t loop_ = 0;
    bool loopRunning_ = false;
    std::shared_ptr<QueueTimer> pauseTimer_;
};

}  // namespace vazadar
