#pragma once
// One adapter API request over the hook socket, as an outside tool sends it.
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/support/HookSocketClient.hpp"

namespace vazadar::testing {

inline JSONValue adapterRequest(const std::string& socket, const std::string& token, const std::string& method,
                                const std::string& path, const std::string& body, int* status = nullptr) {
    auto client = HookSocketClient::unixSocket(socket);
    client.write(method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" +
                 "Authorization: Bearer " + token + "\r\nContent-Length: " + std::to_string(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
    auto response = client.readToEnd();
    if (!response) return {};
    if (status) *status = statusOf(*response);
    return JSONValue::decode(bodyOf(*response)).value_or(JSONValue());
}

}  // namespace vazadar::testing
