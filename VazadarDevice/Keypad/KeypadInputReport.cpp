#include "VazadarDevice/Keypad/KeypadInputReport.hpp"

namespace vazadar {

KeypadInputReport classifyInputReport(const std::vector<uint8_t>& r, const InputIndices& indices) {
    using R = KeypadInputReport;
    const size_t n = r.size();
    if (n < 4 || r[1] != 0xFF) return {R::Ignored{}};
    if (r[0] == 0x11) {
        if (r[2] == 0xFF) {
            if (n == 4) return {R::Ignored{}};
            return (r[4] & 0x0F) == 0x0E ? R{R::StaleReply{}} : R{R::Ignored{}};
        }
        if ((r[3] & 0x0F) == 0x0E) return {R::StaleReply{}};
        if (r[3] != 0x00) return {R::Ignored{}};
        if (indices.keepAlive && *indices.keepAlive == r[2]) return {R::KeepAliveExpired{}};
        if (indices.reprog && *indices.reprog == r[2]) {
            R::Pages pages;
            if (n < 6) return {pages};
            for (size_t i = 5; i < n; i += 2) {
                uint16_t cid = static_cast<uint16_t>((r[i - 1] << 8) | r[i]);
                if (cid == 0x0000) break;
                if (cid == 0x01A1) pages.held.insert(PageButton::left);
                else if (cid == 0x01A2) pages.held.insert(PageButton::right);
            }
            return {pages};
        }
        return {R::Ignored{}};
    }
    if (r[0] == 0x13) {
        if (r[2] != 0x02) return {R::Ignored{}};
        switch (r[3]) {
            case 0x00: {
                if (n < 6 || r[5] != 0x01) return {R::Ignored{}};
                R::Keys keys;
                for (size_t i = 6; i < n; ++i) {
                    if (r[i] == 0x00) break;
                    if (r[i] <= 9) keys.held.insert(r[i] - 1);
                }
                return {keys};
            }
            case 0x10:
                if (n < 6) return {R::Ignored{}};
                return {R::DisplayStatus{r[5]}};
            case 0x2B:
                if (n < 7) return {R::Ack{AckStatus::unknown(0, 0)}};
                return {R::Ack{AckStatus::decode(r[5], r[6])}};
            default: return {R::Ignored{}};
        }
    }
    return {R::Ignored{}};
}

}  // namespace vazadar
