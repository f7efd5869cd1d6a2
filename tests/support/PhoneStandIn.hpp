#pragma once
// A phone pad peer for tests, written apart from the computer's record code: for now the
// record layer a phone speaks (a 4-byte big-endian length of type byte plus payload, the type
// byte, the payload), to frame what it sends and cut what it receives into records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar::testing {

class PhoneStandIn {
public:
    struct Record {
        uint8_t type = 0;
        std::string payload;
        bool operator==(const Record&) const = default;
    };

    static std::string frame(uint8_t type, std::string_view payload);
    // Appends received bytes; the records they complete, in order.
    std::vector<Record> receive(std::string_view bytes);
    // Bytes of a record not yet complete.
    size_t pendingBytes() const { return buffer_.size(); }

private:
    std::string buffer_;
};

}  // namespace vazadar::testing
