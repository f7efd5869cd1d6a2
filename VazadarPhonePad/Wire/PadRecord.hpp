#pragma once
// One record of the phone pad protocol: a type and its payload, framed on the stream as a
// big-endian 32-bit length (type byte plus payload), the type byte, then the payload.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "VazadarPhonePad/Wire/PadFailure.hpp"
#include "VazadarPhonePad/Wire/PadType.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

class PadDecoder;

// A record built from JSON fails on its size limit or with the JSON writer's error.
using PadRecordBuildError = std::variant<PadFailure, EncodeError>;

class PadRecord {
public:
    // Largest length field of any record, and the largest framed record.
    static constexpr size_t maxRecordLength = 524288;
    static constexpr size_t maxFramedBytes = maxRecordLength + 4;
    // Payload limits: state records, and every type but frames.
    static constexpr size_t maxStatePayloadBytes = 262144;
    static constexpr size_t maxJSONPayloadBytes = 16384;

    PadRecord() = default;
    // A record with these payload bytes as they are (binary for frames, JSON text otherwise).
    PadRecord(PadType type, std::string payload) : type_(type), payload_(std::move(payload)) {}

    // The object as compact JSON with sorted keys; protocolViolation when the payload passes
    // 262,144 bytes for state or 16,384 bytes for any other type.
    static std::expected<PadRecord, PadRecordBuildError> fromObject(PadType type, JSONValue::Object object);

    // The framed bytes. No size check: payloads are built within the limits.
    std::string encoded() const;
    // Appends the framed bytes to `out`.
    void encodeInto(std::string& out) const;

    // The payload's top-level object; nothing when the top level is another JSON value; the
    // reader's error when the payload is not JSON. Records from the decoder and fromObject
    // carry their object, so it is never parsed again.
    DecodeResult<std::optional<JSONValue>> jsonObject() const;

    PadType type() const { return type_; }
    const std::string& payload() const { return payload_; }

    // Equal when type and payload are.
    bool operator==(const PadRecord& other) const { return type_ == other.type_ && payload_ == other.payload_; }

private:
    friend class PadDecoder;

    PadType type_ = PadType::hello;
    std::string payload_;
    // The parsed payload object, when known.
    std::optional<JSONValue> object_;
};

}  // namespace vazadar
