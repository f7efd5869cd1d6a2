#include "VazadarPhonePad/Wire/PadDecoder.hpp"

#include <cstdint>
#include <optional>

namespace vazadar {
namespace {

// The largest length field a record with this type byte may carry.
constexpr size_t lengthLimit(uint8_t rawType) {
    if (rawType == rawValue(PadType::frame)) return PadRecord::maxRecordLength;
    if (rawType == rawValue(PadType::state)) return PadRecord::maxStatePayloadBytes + 1;
    return PadRecord::maxJSONPayloadBytes + 1;
}

}  // namespace

std::expected<std::vector<PadRecord>, PadFailure> PadDecoder::feed(std::string_view chunk) {
    if (chunk.size() > PadRecord::maxFramedBytes) return std::unexpected(PadFailure::protocolViolation);
    buffer_.append(chunk);
    std::vector<PadRecord> records;
    size_t at = 0;  // start of the first record not consumed
    auto refuse = [&] {
        buffer_.erase(0, at);
        return std::unexpected(PadFailure::protocolViolation);
    };
    while (buffer_.size() - at >= 4) {
        const auto* head = reinterpret_cast<const unsigned char*>(buffer_.data() + at);
        const size_t length = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | head[3];
        if (length == 0 || length > PadRecord::maxRecordLength) return refuse();
        if (buffer_.size() - at < 5) break;
        const uint8_t rawType = head[4];
        if (length > lengthLimit(rawType)) return refuse();
        if (buffer_.size() - at < length + 4) break;
        if (std::optional<PadType> type = padType(rawType)) {
            PadRecord record(*type, buffer_.substr(at + 5, length - 1));
            if (*type != PadType::frame) {
                // The parser refuses invalid UTF-8, and the pre-scan bounds the nesting first.
                auto value = JSONValue::decode(record.payload_);
                if (!value || !value->objectValue()) return refuse();
                record.object_ = std::move(*value);
            }
            records.push_back(std::move(record));
        }
        at += length + 4;
    }
    buffer_.erase(0, at);
    if (buffer_.size() > PadRecord::maxFramedBytes) return std::unexpected(PadFailure::protocolViolation);
    return records;
}

}  // namespace vazadar
