#pragma once
#include <cstdint>

namespace vazadar {

// The status of one image acknowledgement.
struct AckStatus {
    enum class Kind { unknown, packetReceived, committed, held, busy };
    Kind kind = Kind::unknown;
    uint8_t status = 0;  // unknown only
    uint8_t detail = 0;  // unknown only

    static constexpr AckStatus unknown(uint8_t s, uint8_t d) { return {Kind::unknown, s, d}; }
    static constexpr AckStatus packetReceived() { return {Kind::packetReceived, 0, 0}; }
    static constexpr AckStatus committed() { return {Kind::committed, 0, 0}; }
    static constexpr AckStatus held() { return {Kind::held, 0, 0}; }
    static constexpr AckStatus busy() { return {Kind::busy, 0, 0}; }

    // Decodes the status and detail bytes of an acknowledgement.
    static constexpr AckStatus decode(uint8_t s, uint8_t d) {
        if (s == 0xFB) return busy();
        if (s == 0x01 && d == 0x01) return held();
        if (s == 0x00 && d == 0x00) return packetReceived();
        if (s == 0x00 && d == 0x01) return committed();
        return unknown(s, d);
    }

    constexpr bool operator==(const AckStatus& o) const {
        return kind == o.kind && (kind != Kind::unknown || (status == o.status && detail == o.detail));
    }
};

}  // namespace vazadar
