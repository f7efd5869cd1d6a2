#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// What an agent supports: a bit set over a 32-bit raw value. Bits without a named option
// are kept.
struct AgentCapabilities {
    uint32_t rawValue = 0;

    constexpr AgentCapabilities() = default;
    constexpr explicit AgentCapabilities(uint32_t raw) : rawValue(raw) {}
    constexpr AgentCapabilities(std::initializer_list<AgentCapabilities> options) {
        for (auto o : options) rawValue |= o.rawValue;
    }

    // Options in declared order (not value order).
    static const AgentCapabilities bit0;
    static const AgentCapabilities bit1;
    static const AgentCapabilities declaresURLSchemes;
    static const AgentCapabilities bit3;
    static const AgentCapabilities bit4;
    static const AgentCapabilities tap;
    static const AgentCapabilities approvals;
    static const AgentCapabilities questions;
    static const AgentCapabilities tapEventOnly;
    static const AgentCapabilities hookIntegration;
    static const AgentCapabilities bit6;
    // tap, approvals and questions: an outside adapter with none of them cannot poll for events.
    static const AgentCapabilities eventOptions;

    // An outside adapter's capabilities: the base 0x1b, declaresURLSchemes when it declares a URL
    // scheme, one option per known capability name ("tap", "approvals", "questions"; others are
    // validated elsewhere and ignored here), and tapEventOnly for the "eventOnly" tap behaviour.
    static AgentCapabilities forExternalAdapter(bool declaresURLSchemes, std::span<const std::string> capabilityNames,
                                                bool tapEventOnly);

    constexpr AgentCapabilities unionWith(AgentCapabilities o) const { return AgentCapabilities(rawValue | o.rawValue); }
    constexpr AgentCapabilities intersection(AgentCapabilities o) const { return AgentCapabilities(rawValue & o.rawValue); }
    constexpr AgentCapabilities symmetricDifference(AgentCapabilities o) const {
        return AgentCapabilities(rawValue ^ o.rawValue);
    }
    constexpr AgentCapabilities subtracting(AgentCapabilities o) const { return AgentCapabilities(rawValue & ~o.rawValue); }
    // All bits of the argument present.
    constexpr bool contains(AgentCapabilities o) const { return (rawValue & o.rawValue) == o.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool isSubset(AgentCapabilities o) const { return o.contains(*this); }
    constexpr bool isSuperset(AgentCapabilities o) const { return contains(o); }
    constexpr bool isDisjoint(AgentCapabilities o) const { return (rawValue & o.rawValue) == 0; }

    // Adds the bits; true when they were not all present before.
    constexpr bool insert(AgentCapabilities o) {
        bool inserted = !contains(o);
        rawValue |= o.rawValue;
        return inserted;
    }
    // Removes the bits; gives the removed bits when any were present.
    constexpr std::optional<AgentCapabilities> remove(AgentCapabilities o) {
        AgentCapabilities removed = intersection(o);
        rawValue &= ~o.rawValue;
        if (removed.isEmpty()) return std::nullopt;
        return removed;
    }
    // Adds the bits; gives the bits that were already present, when any.
    constexpr std::optional<AgentCapabilities> update(AgentCapabilities o) {
        AgentCapabilities present = intersection(o);
        rawValue |= o.rawValue;
        if (present.isEmpty()) return std::nullopt;
        return present;
    }

    friend constexpr AgentCapabilities operator|(AgentCapabilities a, AgentCapabilities b) { return a.unionWith(b); }
    friend constexpr AgentCapabilities operator&(AgentCapabilities a, AgentCapabilities b) { return a.intersection(b); }
    friend constexpr AgentCapabilities operator^(AgentCapabilities a, AgentCapabilities b) {
        return a.symmetricDifference(b);
    }

    constexpr bool operator==(const AgentCapabilities&) const = default;
    friend void hashInto(Hasher& h, const AgentCapabilities& c) { h.combine(c.rawValue); }
};

inline constexpr AgentCapabilities AgentCapabilities::bit0{0x1};
inline constexpr AgentCapabilities AgentCapabilities::bit1{0x2};
inline constexpr AgentCapabilities AgentCapabilities::declaresURLSchemes{0x4};
inline constexpr AgentCapabilities AgentCapabilities::bit3{0x8};
inline constexpr AgentCapabilities AgentCapabilities::bit4{0x10};
inline constexpr AgentCapabilities AgentCapabilities::tap{0x80};
inline constexpr AgentCapabilities AgentCapabilities::approvals{0x100};
inline constexpr AgentCapabilities AgentCapabilities::questions{0x200};
inline constexpr AgentCapabilities AgentCapabilities::tapEventOnly{0x400};
inline constexpr AgentCapabilities AgentCapabilities::hookIntegration{0x20};
inline constexpr AgentCapabilities AgentCapabilities::bit6{0x40};
inline constexpr AgentCapabilities AgentCapabilities::eventOptions{0x380};

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AgentCapabilities);
