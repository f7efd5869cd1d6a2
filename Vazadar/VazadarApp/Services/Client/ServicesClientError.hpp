#pragma once
// The failure of one services call, and the sentence the user reads for it.
#include <cstdint>
#include <string>

namespace vazadar {

struct ServicesClientError {
    enum class Kind { refused, remote, core, transport, notRunning, malformedReply };

    Kind kind = Kind::notRunning;
    std::string code;     // refused: the refusal code; core: the domain code
    int64_t rpcCode = 0;  // remote and core: the JSON-RPC error code
    std::string message;  // remote and core: the error message; transport: the description

    static ServicesClientError refused(std::string code) { return {Kind::refused, std::move(code), 0, {}}; }
    static ServicesClientError remote(int64_t code, std::string message) {
        return {Kind::remote, {}, code, std::move(message)};
    }
    static ServicesClientError core(int64_t rpcCode, std::string code, std::string message) {
        return {Kind::core, std::move(code), rpcCode, std::move(message)};
    }
    static ServicesClientError transport(std::string description) { return {Kind::transport, {}, 0, std::move(description)}; }
    static ServicesClientError notRunning() { return {Kind::notRunning, {}, 0, {}}; }
    static ServicesClientError malformedReply() { return {Kind::malformedReply, {}, 0, {}}; }

    std::string userMessage() const;

    bool operator==(const ServicesClientError&) const = default;
};

}  // namespace vazadar
