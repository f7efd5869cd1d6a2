#pragma once
// Learns the route of a Codex desktop bus frame that cannot be decoded (too large, or not a JSON
// object) in one streaming pass with bounded memory: the top-level "type", "method" and
// "version", and "conversationId" and "hostId" inside "params". A tolerant tokenizer, not a
// validator: structure it cannot trust marks the route invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

class FrameRouteScanner {
public:
    // Where a container sits: only the top level and the top-level "params" can hold route
    // members, so deeper paths are not kept.
    enum class Place { top, params, elsewhere };
    enum class Member { none, type, method, version, conversationID, hostID };

    struct Context {
        bool object = false;
        Place path = Place::elsewhere;
        std::optional<std::string> key;
        bool expectsKey = false;
    };

    // Open containers beyond this make the route invalid.
    static constexpr size_t maxDepth = 64;
    static constexpr size_t maxStringBytes = 1024;
    static constexpr size_t maxScalarBytes = 128;

    // Chunks are fed in order and may split a token anywhere.
    void feed(std::string_view chunk);

    bool valid() const { return valid_; }
    const std::optional<std::string>& type() const { return type_; }
    const std::optional<std::string>& method() const { return method_; }
    const std::optional<int64_t>& version() const { return version_; }
    const std::optional<std::string>& conversationID() const { return conversationID_; }
    const std::optional<std::string>& hostID() const { return hostID_; }

private:
    // The route member a value at the current position would be.
    Member valueMember() const;
    Place valuePlace() const;
    void endString();
    void endScalar();
    void outside(char b);

    std::vector<Context> stack_;
    bool inString_ = false;
    bool escaped_ = false;
    bool collecting_ = false;
    bool stringIsKey_ = false;
    std::string token_;
    bool scalar_ = false;
    bool valid_ = true;
    std::optional<std::string> type_;
    std::optional<std::string> method_;
    std::optional<int64_t> version_;
    std::optional<std::string> conversationID_;
    std::optional<std::string> hostID_;
};

}  // namespace vazadar
