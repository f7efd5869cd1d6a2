#pragma once
// The services helper's socket server: owns the listener, the open connections and their
// counters, runs each connection's hand-shake, hands every request of an authenticated
// connection to the dispatcher, parks the calls it asks to park, and drains before the
// helper exits. Everything but the drain's wait runs on the one server queue.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarServiceHost/Server/ServiceSocketError.hpp"
#include "VazadarServiceHost/Server/ServicesCounters.hpp"

namespace vazadar {

class CallParker;
class RegistrationStore;
class SerialQueue;
class ServiceConnection;
class ServicesDispatcher;
class ServicesDrainDelegate;
class UnixSocketListener;

class ServicesServer : public std::enable_shared_from_this<ServicesServer> {
public:
    static constexpr int64_t defaultDrainTimeoutMs = 10000;

    struct Settings {
        std::string socketPath;
        std::shared_ptr<const RegistrationStore> registrations;
        std::string productVersion;
        int64_t protocolVersion = 1;
        std::shared_ptr<ServicesDispatcher> dispatcher;
        // Null: the drain closes connections without waiting for anyone.
        std::shared_ptr<ServicesDrainDelegate> drainDelegate;
        int64_t drainTimeoutMs = defaultDrainTimeoutMs;
        // Null: a new parker.
        std::shared_ptr<CallParker> parker;
        // Null: a new queue labelled with the application's prefix followed by ".services".
        std::shared_ptr<SerialQueue> queue;
    };

    // Binds and starts listening; on return the socket accepts connections.
    static std::expected<std::shared_ptr<ServicesServer>, ServiceSocketError> create(Settings settings);
    // Stops the listener and closes every connection on the queue.
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    // Set: hellos without a module on the native registration are accepted only from peers it
    // accepts (given the connection's descriptor).
    void setNativePeerCheck(std::function<bool(int fd)> check);
    ServicesCounters counters();
    // Stops accepting (the socket file goes), lets the drain delegate finish for at most the
    // drain time-out, then drops parked calls and closes every connection. Never on the
    // server queue.
    void drainForUpdate();

    const std::string& socketPath() const { return socketPath_; }
    SerialQueue& queue() { return *queue_; }

private:
    friend class ServiceConnection;
    friend class ServicesServerTestAccess;
    explicit ServicesServer(Settings settings);

    void accept(UniqueFD fd);
    void noteRejectedPeer();
    // A connection refused before its welcome for a line that is not UTF-8.
    void noteRejectedHello();
    void handleHello(ServiceConnection& connection, const std::string& line);
    // One request line of an authenticated connection.
    void handle(const std::string& line, ServiceConnection& connection);
    void deliverParked(const std::string& key, const std::weak_ptr<ServiceConnection>& connection);
    void connectionClosed(ServiceConnection& connection);
    void stopAccepting();
    // True when the delegate finished within the time-out.
    bool runDrainDelegate();
    void closeAllConnections(bool tellDispatcher);

    std::shared_ptr<SerialQueue> queue_;
    std::string socketPath_;
    std::shared_ptr<const RegistrationStore> registrations_;
    std::string productVersion_;
    int64_t protocolVersion_;
    std::shared_ptr<ServicesDispatcher> dispatcher_;
    std::shared_ptr<ServicesDrainDelegate> drainDelegate_;
    int64_t drainTimeoutMs_;
    std::shared_ptr<CallParker> parker_;
    std::shared_ptr<UnixSocketListener> listener_;
    std::vector<std::shared_ptr<ServiceConnection>> connections_;
    std::function<bool(int)> nativePeerCheck_;
    bool draining_ = false;
    // Off while a drain closes connections after its delegate overran: the dispatcher's core
    // calls would wait for the work still running.
    bool tellDispatcherOfClosures_ = true;
    ServicesCounters counters_;
    int64_t connectionSeq_ = 0;
};

}  // namespace vazadar
