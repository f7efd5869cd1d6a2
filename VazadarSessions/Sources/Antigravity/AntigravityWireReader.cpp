#include "VazadarSessions/Sources/Antigravity/AntigravityWireReader.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

using Reader = AntigravityWireReader;

Reader::Result<uint64_t> readVarint(uint32_t& position, uint32_t end, const Reader::ReadByte& readByte) {
    uint64_t result = 0;
    for (int shift = 0; shift <= 63; shift += 7) {
        if (position >= end) return std::unexpected(Reader::Invalid::wire);
        auto byte = readByte(position);
        if (!byte) return std::unexpected(Reader::Invalid::wire);
        ++position;
        if (shift == 63 && *byte > 1) return std::unexpected(Reader::Invalid::wire);
        result |= static_cast<uint64_t>(*byte & 0x7F) << shift;
        if ((*byte & 0x80) == 0) return result;
    }
    return std::unexpected(Reader::Invalid::wire);
}

}  // namespace

Reader::Result<std::vector<Reader::Field>> AntigravityWireReader::fields(uint32_t from, uint32_t to,
                                                                        const ReadByte& readByte) {
    std::vector<Field> list;
    uint32_t position = from;
    while (position < to) {
        if (list.size() >= maxFields) return std::unexpected(Invalid::wire);
        auto key = readVarint(position, to, readByte);
        if (!key || *key < 8) return std::unexpected(Invalid::wire);
        Field field;
        field.tag = *key >> 3;
        field.wire = static_cast<int>(*key & 7);
        uint32_t remaining = to - position;
        switch (field.wire) {
        case 0: {
            auto value = readVarint(position, to, readByte);
            if (!value) return std::unexpected(Invalid::wire);
            field.value = *value;
            break;
        }
        case 1:
        case 5: {
            uint32_t size = field.wire == 1 ? 8 : 4;
            if (remaining < size) return std::unexpected(Invalid::wire);
            field.range = Range{position, position + size};
            position += size;
            break;
        }
        case 2: {
            auto length = readVarint(position, to, readByte);
            if (!length || *length > to - position) return std::unexpected(Invalid::wire);
            auto size = static_cast<uint32_t>(*length);
            field.range = Range{position, position + size};
            position += size;
            break;
        }
        default: return std::unexpected(Invalid::wire);
        }
        list.push_back(field);
    }
    return list;
}

Reader::Result<uint64_t> AntigravityWireReader::uint(const std::vector<Field>& fields, uint64_t tag,
                                                     uint64_t defaultValue, bool required) {
    const Field* match = nullptr;
    for (const auto& field : fields) {
        if (field.tag != tag) continue;
        if (match) return std::unexpected(Invalid::wire);
        match = &field;
    }
    if (!match) {
        if (required) return std::unexpected(Invalid::wire);
        return defaultValue;
    }
    if (!match->value) return std::unexpected(Invalid::wire);
    return *match->value;
}

Reader::Result<Reader::Range> AntigravityWireReader::range(const std::vector<Field>& fields, uint64_t tag) {
    const Field* match = nullptr;
    for (const auto& field : fields) {
        if (field.tag != tag) continue;
        if (match) return std::unexpected(Invalid::wire);
        match = &field;
    }
    if (!match || match->wire != 2 || !match->range) return std::unexpected(Invalid::wire);
    return *match->range;
}

Reader::Result<std::string> AntigravityWireReader::string(const std::vector<Field>& fields, uint64_t tag,
                                                          uint32_t maxLength, const ReadBytes& readBytes) {
    auto found = range(fields, tag);
    if (!found) return std::unexpected(found.error());
    if (found->count() == 0 || found->count() > maxLength) return std::unexpected(Invalid::wire);
    auto bytes = readBytes(*found);
    if (!bytes || bytes->size() != found->count() || !unicode::isValidUTF8(*bytes)) return std::unexpected(Invalid::wire);
    if (unicode::trimWhitespaceAndNewlines(*bytes).empty()) return std::unexpected(Invalid::wire);
    if (bytes->find('\0') != std::string::npos) return std::unexpected(Invalid::wire);
    return std::move(*bytes);
}

}  // namespace vazadar
