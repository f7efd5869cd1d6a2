#pragma once
// The application's end of the services socket: one kept connection, opened on demand with
// the hello hand-shake (and the connect hook's line), one request and one reply line per
// round trip, every wait for reply bytes bounded. Any failure closes the connection, so the
// next round trip opens a new one with a fresh registration lookup.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Services/Client/ServicesRegistration.hpp"
#include "Vazadar/VazadarApp/Services/Client/ServicesTransport.hpp"
#include "VazadarPlatform/Net/BlockingUnixSocket.hpp"

namespace vazadar {

class UnixSocketServicesTransport final : public ServicesTransport {
public:
    static constexpr size_t unfinishedLineLimit = 0x100000;
    static constexpr size_t readChunk = 16384;

    UnixSocketServicesTransport(std::string socketPath, std::string productVersion, int32_t timeoutMs,
                                std::function<std::optional<ServicesRegistration>()> registration,
                                std::function<std::optional<std::string>()> onConnect = {});

    std::expected<std::string, ServicesClientError> roundTrip(const std::string& line) override;

    // The hello line for a registration.
    static std::string helloLine(const ServicesRegistration& registration, const std::string& productVersion);

private:
    std::expected<void, ServicesClientError> open();
    std::expected<void, ServicesClientError> write(const std::string& line);
    std::expected<std::string, ServicesClientError> readLine();
    void disconnect();

    const std::string socketPath_;
    const std::string productVersion_;
    const int32_t timeoutMs_;
    const std::function<std::optional<ServicesRegistration>()> registration_;
    const std::function<std::optional<std::string>()> onConnect_;
    std::mutex lock_;
    std::optional<BlockingUnixSocket> socket_;
    std::string buffer_;
};

}  // namespace vazadar
