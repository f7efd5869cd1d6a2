#include "tests/support/PhoneStandIn.hpp"

namespace vazadar::testing {

std::string PhoneStandIn::frame(uint8_t type, std::string_view payload) {
    const auto length = static_cast<uint32_t>(payload.size() + 1);
    std::string out{static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                    static_cast<char>(length), static_cast<char>(type)};
    return out.append(payload);
}

std::vector<PhoneStandIn::Record> PhoneStandIn::receive(std::string_view bytes) {
    buffer_.append(bytes);
    std::vector<Record> records;
    size_t at = 0;
    while (buffer_.size() - at >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + at);
        const uint32_t length = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
        if (length == 0 || buffer_.size() - at - 4 < length) break;
        records.push_back(Record{p[4], buffer_.substr(at + 5, length - 1)});
        at += 4 + length;
    }
    buffer_.erase(0, at);
    return records;
}

}  // namespace vazadar::testing
