#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "VazadarDevice/Writer/AckStatus.hpp"
#include "VazadarContracts/Pad/PageButton.hpp"

namespace vazadar {

// Feature indices the input classification needs; nil until the takeover resolves them.
struct InputIndices {
    std::optional<uint8_t> keepAlive;
    std::optional<uint8_t> reprog;
    bool operator==(const InputIndices&) const = default;
};

// One classified input report.
struct KeypadInputReport {
    struct Ack { AckStatus status; bool operator==(const Ack&) const = default; };
    struct Keys { std::set<int> held; bool operator==(const Keys&) const = default; };
    struct Pages { std::set<PageButton> held; bool operator==(const Pages&) const = default; };
    struct DisplayStatus { uint8_t status = 0; bool operator==(const DisplayStatus&) const = default; };
    struct KeepAliveExpired { bool operator==(const KeepAliveExpired&) const = default; };
    struct StaleReply { bool operator==(const StaleReply&) const = default; };
    struct Ignored { bool operator==(const Ignored&) const = default; };
    using Value = std::variant<Ack, Keys, Pages, DisplayStatus, KeepAliveExpired, StaleReply, Ignored>;

    Value value;
    bool operator==(const KeypadInputReport&) const = default;
};

KeypadInputReport classifyInputReport(const std::vector<uint8_t>& report, const InputIndices& indices);

}  // namespace vazadar
