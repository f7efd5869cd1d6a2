#pragma once
// The short texts shown on popover rows, key labels, tiles and settings pages: ages, elapsed
// times, where the hook server listens, and the first or last meaningful line of a message.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarContracts/Session/HookEndpoint.hpp"

namespace vazadar::PopoverText {

// "just now", "5 min ago", "3 h ago"; negative ages count as zero.
std::string relativeAgeText(double seconds);
// "1:05" while running and under an hour; otherwise "59s", "1m", "23h", "1d".
std::string countdownText(bool running, double seconds);
// "not listening", "private socket on this computer" or "127.0.0.1:<port>".
std::string hookListenerDescription(const std::optional<HookEndpoint>& endpoint);
// The first line, trimmed; empty when there is none.
std::string firstLine(std::string_view text);
// The last line that is not blank, trimmed; empty when every line is blank.
std::string lastNonEmptyLine(std::string_view text);
// The first line's leading word and the rest after the first space or tab, trimmed.
std::pair<std::string, std::string> splitLeadingWord(std::string_view text);

// A path with the home folder abbreviated to "~".
std::string abbreviatingWithTilde(std::string_view path);

// The non-empty lines of a text, split at LF, VT, FF, CR, CR LF, U+0085, U+2028 and U+2029.
std::vector<std::string_view> lines(std::string_view text);
// The number of those lines.
size_t lineCount(std::string_view text);
// Horizontal white space (tab and the space separators) removed at both ends.
std::string_view trimHorizontal(std::string_view text);

}  // namespace vazadar::PopoverText
