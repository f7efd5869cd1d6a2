#pragma once
// Talks to one running Kimi Code server: authorised REST calls (session list, snapshots,
// interaction posts, the two API documents) and a WebSocket that subscribes to sessions,
// answers pings and reconnects with a short capped backoff. No redirects, no proxy, no
// cache; the bearer token is never logged.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/KimiCode/KimiFeatureDetection.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerInstance.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiSnapshotResponse.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiWSInteractionFrame.hpp"

namespace vazadar {

class SerialQueue;

struct KimiPostReply {
    KimiServerEnvelopeCode code = KimiServerEnvelopeCode::unknown;
    int httpStatus = 0;
    std::optional<std::string> outcome;
    bool operator==(const KimiPostReply&) const = default;
};

// Time-outs and the reconnect backoff; tests shorten them.
struct KimiServerClientTiming {
    double requestTimeout = 5;
    double webSocketTimeout = 60;
    double reconnectBase = 0.05;
    double reconnectCap = 2;
};

class KimiCodeServerClient : public std::enable_shared_from_this<KimiCodeServerClient> {
public:
    using FrameHandler = std::function<void(const KimiWSInteractionFrame&)>;
    using Callback = std::function<void()>;

    using Timing = KimiServerClientTiming;

    static std::shared_ptr<KimiCodeServerClient> create(KimiServerInstance instance, std::string token,
                                                        std::optional<int64_t> generation, FrameHandler onFrame,
                                                        std::string labelPrefix = "com.vazadar", Timing timing = {});
    ~KimiCodeServerClient();

    const KimiServerInstance& instance() const { return instance_; }
    int64_t generation() const { return generation_.load(); }
    // Set before the first connect.
    void setOnDisconnect(Callback callback);
    void setOnConnected(Callback callback);
    void setOnUnauthorized(Callback callback);

    // Completions run on the client's network thread; a completion runs before the call
    // returns only when no URL can be built (port outside 1...65535).
    void get(const std::string& path, std::function<void(std::optional<std::string>)> completion);
    void listSessions(std::function<void(std::optional<KimiServerSessionsResponse>)> completion);
    void fetchSnapshot(const std::string& sessionID, std::function<void(std::optional<KimiSnapshotResponse>)> completion);
    void postInteraction(const std::string& sessionID, const std::string& interactionID, std::string body,
                         std::function<void(KimiPostReply)> completion);
    void detectFeatures(std::function<void(KimiFeatureDetectionResult)> completion);

    void connect(std::vector<std::string> sessionIDs);
    void stop();
    // A fresh generation number; waits for the client queue (never call it from there).
    void bumpGeneration();
    bool isConnected() const;

    // The process-wide counter behind generations: the first draw is 1.
    static int64_t nextGeneration();
    // "http://[::1]:5000/path?query"; nothing for a port outside 1...65535.
    std::optional<std::string> makeURL(const std::string& scheme, const std::string& path) const;
    // The pong text for a parsed ping; nothing for anything else or a nonce over 256 bytes.
    static std::optional<std::string> pongReply(std::string_view message);
    // "-" for no reason; else the printable ASCII of its first 80 bytes.
    static std::string closeReasonText(std::string_view reason);
    // Delay before reconnect attempt n (1-based): base × 2^min(n, 5), at most the cap.
    double reconnectDelay(int attempt) const;

    struct Impl;
    struct Connection;

private:
    void send(const std::shared_ptr<Connection>& connection, std::string text);
    void writeNext(const std::shared_ptr<Connection>& connection);
    void receiveNext(const std::shared_ptr<Connection>& connection);
    void handleMessage(const std::shared_ptr<Connection>& connection, const std::string& bytes);
    void handleReceiveFailure(const std::shared_ptr<Connection>& connection);
    void scheduleReconnect();

    KimiCodeServerClient(KimiServerInstance instance, std::string token, int64_t generation, FrameHandler onFrame,
                         std::string labelPrefix, Timing timing);

    KimiServerInstance instance_;
    std::string token_;
    Timing timing_;
    std::atomic<int64_t> generation_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace vazadar
