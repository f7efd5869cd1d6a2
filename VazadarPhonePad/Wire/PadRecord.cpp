#include "VazadarPhonePad/Wire/PadRecord.hpp"

#include <cstdint>
#include <utility>

namespace vazadar {

std::expected<PadRecord, PadRecordBuildError> PadRecord::fromObject(PadType type, JSONValue::Object object) {
    JSONValue value(std::move(object));
    auto text = value.sortedJSONData();
    if (!text) return std::unexpected(PadRecordBuildError(std::move(text.error())));
    const size_t limit = type == PadType::state ? maxStatePayloadBytes : maxJSONPayloadBytes;
    if (text->size() > limit) return std::unexpected(PadRecordBuildError(PadFailure::protocolViolation));
    PadRecord record(type, std::move(*text));
    record.object_ = std::move(value);
    return record;
}

std::string PadRecord::encoded() const {
    std::string out;
    encodeInto(out);
    return out;
}

void PadRecord::encodeInto(std::string& out) const {
    const auto length = static_cast<uint32_t>(payload_.size() + 1);
    out.reserve(out.size() + 5 + payload_.size());
    out.push_back(static_cast<char>(length >> 24));
    out.push_back(static_cast<char>(length >> 16));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(length));
    out.push_back(static_cast<char>(rawValue(type_)));
    out.append(payload_);
}

DecodeResult<std::optional<JSONValue>> PadRecord::jsonObject() const {
    if (object_) return object_;
    auto value = JSONValue::decode(payload_);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!value->objectValue()) return std::optional<JSONValue>();
    return std::optional<JSONValue>(std::move(*value));
}

}  // namespace vazadar
