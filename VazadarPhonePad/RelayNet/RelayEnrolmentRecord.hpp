#pragma once
// What the three enrolment messages share: writing an object as a pad record within the size
// limit, the first checks of reading one, and readers of their fields.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "VazadarPhonePad/RelayNet/RelayEnrolmentError.hpp"
#include "VazadarPhonePad/Wire/PadRecord.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::RelayEnrolmentRecord {

// The message's own error for a text ("invalid version" and the like).
using Fault = RelayEnrolmentError (*)(std::string);
using WriteError = std::variant<RelayEnrolmentError, EncodeError>;

// The object written compact with sorted keys and "/" unescaped; bodyTooLarge above 4096 bytes.
std::expected<PadRecord, WriteError> write(PadType type, JSONValue::Object object);

// Checks type, size, that the payload is a JSON object and that "v" is the number 1; the
// object on success.
std::expected<JSONValue, RelayEnrolmentError> read(const PadRecord& record, PadType type, Fault fault);

// The text of `key` when it is a string.
std::optional<std::string> text(const JSONValue& object, std::string_view key);

// The key text under `key` and `alias`, each counting only as a string: differing texts fail
// with `conflict`, neither with `missing`.
std::expected<std::string, RelayEnrolmentError> keyText(const JSONValue& object, std::string_view key, std::string_view alias,
                                                        const RelayEnrolmentError& conflict, const RelayEnrolmentError& missing);

// The bytes of `text` by the first decoder that takes it, when they are `size` bytes long.
using Decoder = std::optional<std::string> (*)(std::string_view);
std::optional<std::string> decoded(const std::optional<std::string>& text, size_t size, std::initializer_list<Decoder> decoders);

// `text` trimmed of white space and line breaks, when it is then 1 to `maxBytes` bytes.
std::optional<std::string> trimmedWithin(std::string_view text, size_t maxBytes);

// True when `text` is a UUID in its canonical lower-case form.
bool isLowerCaseUUID(std::string_view text);

}  // namespace vazadar::RelayEnrolmentRecord
