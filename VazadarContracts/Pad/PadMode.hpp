#pragma once
// What the keypad shows as a whole.
#include <cstdint>
#include <string>
#include <variant>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct PadMode {
    struct Grid {
        bool operator==(const Grid&) const = default;
    };
    struct Focus {
        std::string uid;  // the session in focus
        bool operator==(const Focus&) const = default;
    };
    struct Subagents {
        std::string parentUID;
        int64_t page = 0;  // page of the parent's subagent list, from 0
        bool operator==(const Subagents&) const = default;
    };
    struct SubagentFocus {
        std::string parentUID;
        std::string subagentUID;
        int64_t page = 0;
        bool operator==(const SubagentFocus&) const = default;
    };
    using Value = std::variant<Grid, Focus, Subagents, SubagentFocus>;

    Value value;

    static PadMode grid() { return {Grid{}}; }
    static PadMode focus(std::string uid) { return {Focus{std::move(uid)}}; }
    static PadMode subagents(std::string parentUID, int64_t page) { return {Subagents{std::move(parentUID), page}}; }
    static PadMode subagentFocus(std::string parentUID, std::string subagentUID, int64_t page) {
        return {SubagentFocus{std::move(parentUID), std::move(subagentUID), page}};
    }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const PadMode&) const = default;
};

inline void hashInto(Hasher&, const PadMode::Grid&) {}
inline void hashInto(Hasher& h, const PadMode::Focus& v) { h.combine(v.uid); }
inline void hashInto(Hasher& h, const PadMode::Subagents& v) { h.combineAll(v.parentUID, v.page); }
inline void hashInto(Hasher& h, const PadMode::SubagentFocus& v) { h.combineAll(v.parentUID, v.subagentUID, v.page); }
inline void hashInto(Hasher& h, const PadMode& v) { h.combine(v.value); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::PadMode);
