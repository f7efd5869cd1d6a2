#pragma once
// What the file host's text reads and listings give the script.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarServiceHost/Files/FileStat.hpp"

namespace vazadar {

enum class ReadTextError { notUtf8, unreadable, tooLarge };

template <>
struct RawValueNames<ReadTextError> {
    static constexpr std::string_view typeName = "ReadTextError";
    static constexpr RawValueTable<ReadTextError, 3> table{{{ReadTextError::notUtf8, "not_utf8"},
                                                            {ReadTextError::unreadable, "unreadable"},
                                                            {ReadTextError::tooLarge, "too_large"}}};
};

// Either text (with eof: the range reached the end of the file) or an error.
struct ReadTextOutcome {
    std::optional<ReadTextError> error;
    std::string text;
    bool eof = false;

    static ReadTextOutcome ofText(std::string text, bool eof) { return {std::nullopt, std::move(text), eof}; }
    static ReadTextOutcome failed(ReadTextError error) { return {error, {}, false}; }
    bool operator==(const ReadTextOutcome&) const = default;
};

// A directory entry and the status of the entry itself (a link is described, not followed).
struct DirEntry {
    std::string name;
    FileStat stat;

    bool operator==(const DirEntry&) const = default;
};

}  // namespace vazadar
