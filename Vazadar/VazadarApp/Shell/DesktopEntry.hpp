#pragma once
// freedesktop desktop entry files: the few keys the shell writes and reads back.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct DesktopEntry {
    // Keys of the "[Desktop Entry]" group, written in key order.
    std::map<std::string, std::string> values;

    std::string text() const;
    std::optional<std::string> value(const std::string& key) const;
    // The keys of the "[Desktop Entry]" group of `text`; later groups are skipped.
    static DesktopEntry parse(const std::string& text);

    // One argument of an Exec line: quoted, with the reserved characters escaped and "%" doubled.
    static std::string quoteExecArgument(const std::string& argument);
    // The first argument of an Exec line, unquoted; nothing for an empty line.
    static std::optional<std::string> execProgram(const std::string& exec);
};

}  // namespace vazadar
