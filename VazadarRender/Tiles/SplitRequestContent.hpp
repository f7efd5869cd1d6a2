#pragma once
// The request card of the split focus view: what the agent asks for.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct SplitRequestContent {
    // command: monospaced and large; question: the largest of four sizes that fits; prose:
    // small with fixed leading.
    enum class Body { command, question, prose };

    Body bodyKind = Body::prose;
    std::string tag;   // top left, drawn upper-cased
    std::string tail;  // top right
    std::string body;  // "\n" separates paragraphs
    std::string meta;  // one bottom line; empty gives its room to the body
    std::string hint;  // one faint line; empty hides it
    std::optional<AgentKind> agent;
    SessionActivity activity = SessionActivity::empty;  // identity only; not drawn

    bool operator==(const SplitRequestContent&) const = default;
};

template <>
struct RawValueNames<SplitRequestContent::Body> {
    static constexpr std::string_view typeName = "SplitRequestContent.Body";
    static constexpr RawValueTable<SplitRequestContent::Body, 3> table{{
        {SplitRequestContent::Body::command, "command"},
        {SplitRequestContent::Body::question, "question"},
        {SplitRequestContent::Body::prose, "prose"},
    }};
};

inline void hashInto(Hasher& h, const SplitRequestContent& c) {
    h.combineAll(c.bodyKind, c.tag, c.tail, c.body, c.meta, c.hint, c.agent, toString(c.activity));
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SplitRequestContent);
