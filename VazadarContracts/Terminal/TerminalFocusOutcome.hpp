#pragma once
// How an attempt to select a session's terminal tab ended.
#include <string_view>

namespace vazadar {

enum class TerminalFocusOutcome { focused, unsupported, notFound, denied };

constexpr std::string_view rawValue(TerminalFocusOutcome outcome) {
    switch (outcome) {
    case TerminalFocusOutcome::focused: return "focused";
    case TerminalFocusOutcome::unsupported: return "unsupported";
    case TerminalFocusOutcome::notFound: return "notFound";
    case TerminalFocusOutcome::denied: return "denied";
    }
    return "unsupported";
}

}  // namespace vazadar
