#pragma once
// A strict reader of the protobuf wire format over a byte source (an SQLite blob), so a
// summary record is walked without loading it whole. It splits one message into fields and
// knows no schema; nested messages are split by calling it again on a field's range.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

class AntigravityWireReader {
public:
    enum class Invalid { wire };

    struct Range {
        uint32_t lower = 0;
        uint32_t upper = 0;
        uint32_t count() const { return upper - lower; }
        bool operator==(const Range&) const = default;
    };

    struct Field {
        uint64_t tag = 0;
        int wire = 0;
        std::optional<uint64_t> value;  // wire type 0
        std::optional<Range> range;     // wire types 1, 2 and 5
        bool operator==(const Field&) const = default;
    };

    using ReadByte = std::function<std::optional<uint8_t>(uint32_t offset)>;
    using ReadBytes = std::function<std::optional<std::string>(Range range)>;
    template <class T>
    using Result = std::expected<T, Invalid>;

    static constexpr size_t maxFields = 4096;

    // The fields of the bytes in [from, to), in byte order.
    static Result<std::vector<Field>> fields(uint32_t from, uint32_t to, const ReadByte& readByte);
    // The varint of the one field numbered `tag`; the default when absent and not required.
    static Result<uint64_t> uint(const std::vector<Field>& fields, uint64_t tag, uint64_t defaultValue, bool required);
    // The range of the one length-delimited field numbered `tag`.
    static Result<Range> range(const std::vector<Field>& fields, uint64_t tag);
    // The text of the one length-delimited field numbered `tag`: 1 to maxLength bytes of UTF-8,
    // not blank, no U+0000; returned untrimmed.
    static Result<std::string> string(const std::vector<Field>& fields, uint64_t tag, uint32_t maxLength,
                                      const ReadBytes& readBytes);
};

}  // namespace vazadar
