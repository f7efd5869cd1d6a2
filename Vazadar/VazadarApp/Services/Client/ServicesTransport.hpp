#pragma once
// What the services client asks of its connection: one request line out, one reply line back.
#include <expected>
#include <string>

#include "Vazadar/VazadarApp/Services/Client/ServicesClientError.hpp"

namespace vazadar {

class ServicesTransport {
public:
    virtual ~ServicesTransport() = default;
    // Blocks for as long as the exchange takes; never on the main thread. Lines are without
    // their line feed.
    virtual std::expected<std::string, ServicesClientError> roundTrip(const std::string& line) = 0;
};

}  // namespace vazadar
