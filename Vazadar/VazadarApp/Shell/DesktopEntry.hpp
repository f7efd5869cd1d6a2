#pragma once
// freedesktop desktop entry files: the few keys the shell writes and reads back.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

    // Writes the application's own entry to `file` (0644), creating its folder: Type, Name, Exec
    // (the quoted `executable`, then `execArguments`) and Terminal, then the `extra` keys. The
    // error is the sentence to show; nothing is written without an executable.
    static std::expected<void, std::string> writeApplicationEntry(const std::filesystem::path& file,
                                                                   const std::filesystem::path& executable,
                                                                   std::string_view execArguments,
                                                                   std::map<std::string, std::string> extra);
};

}  // namespace vazadar
