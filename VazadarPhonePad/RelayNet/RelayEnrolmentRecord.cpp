#include "VazadarPhonePad/RelayNet/RelayEnrolmentRecord.hpp"

#include "VazadarPhonePad/RelayNet/RelayEnrolmentLimits.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::RelayEnrolmentRecord {

std::expected<PadRecord, WriteError> write(PadType type, JSONValue::Object object) {
    auto bytes = JSONValue(std::move(object)).sortedJSONData();
    if (!bytes) return std::unexpected(bytes.error());
    if (bytes->size() > RelayEnrolmentLimits::maxMessageBytes)
        return std::unexpected(RelayEnrolmentError::bodyTooLarge(static_cast<int64_t>(bytes->size())));
    return PadRecord(type, std::move(*bytes));
}

std::expected<JSONValue, RelayEnrolmentError> read(const PadRecord& record, PadType type, Fault fault) {
    if (record.type() != type) return std::unexpected(fault("wrong record type"));
    if (record.payload().size() > RelayEnrolmentLimits::maxMessageBytes)
        return std::unexpected(RelayEnrolmentError::bodyTooLarge(static_cast<int64_t>(record.payload().size())));
    auto object = record.jsonObject();
    if (!object || !*object) return std::unexpected(fault("malformed json"));
    const JSONValue* v = (*object)->member("v");
    // A whole number only: 1.0 reads, true and "1" do not.
    if (!v || v->kind() != JSONValue::Kind::number || *v->numberValue() != 1.0) return std::unexpected(fault("invalid version"));
    return std::move(**object);
}

std::optional<std::string> text(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.member(key);
    if (!value || !value->stringValue()) return std::nullopt;
    return std::string(*value->stringValue());
}

std::expected<std::string, RelayEnrolmentError> keyText(const JSONValue& object, std::string_view key, std::string_view alias,
                                                        const RelayEnrolmentError& conflict, const RelayEnrolmentError& missing) {
    auto primary = text(object, key);
    auto secondary = text(object, alias);
    if (primary && secondary && *primary != *secondary) return std::unexpected(conflict);
    if (primary) return std::move(*primary);
    if (secondary) return std::move(*secondary);
    return std::unexpected(missing);
}

std::optional<std::string> decoded(const std::optional<std::string>& text, size_t size, std::initializer_list<Decoder> decoders) {
    if (!text) return std::nullopt;
    for (Decoder decode : decoders) {
        if (auto bytes = decode(*text)) return bytes->size() == size ? bytes : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> trimmedWithin(std::string_view text, size_t maxBytes) {
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(text);
    if (trimmed.empty() || trimmed.size() > maxBytes) return std::nullopt;
    return std::string(trimmed);
}

bool isLowerCaseUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace vazadar::RelayEnrolmentRecord
