#include "Vazadar/VazadarApp/Shell/DesktopEntry.hpp"

#include <sstream>
#include <system_error>

#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace {

std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The string escapes every value may hold (\\, \s, \n, \t, \r); other backslashes are left
// for the Exec quoting.
std::string unescapedValue(const std::string& value) {
    std::string result;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case '\\': result += '\\'; break;
        case 's': result += ' '; break;
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        case 'r': result += '\r'; break;
        default:
            result += '\\';
            result += value[i];
            break;
        }
    }
    return result;
}

}  // namespace

std::string DesktopEntry::text() const {
    std::string result = "[Desktop Entry]\n";
    for (const auto& [key, value] : values) result += key + "=" + value + "\n";
    return result;
}

std::optional<std::string> DesktopEntry::value(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

DesktopEntry DesktopEntry::parse(const std::string& text) {
    DesktopEntry entry;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        entry.values.emplace(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
    return entry;
}

std::string DesktopEntry::quoteExecArgument(const std::string& argument) {
    // The Exec quoting first, then the string escape of every value (a backslash twice).
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += "\"";
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::optional<std::string> DesktopEntry::execProgram(const std::string& exec) {
    const auto line = trimmed(unescapedValue(exec));
    if (line.empty()) return std::nullopt;
    std::string program;
    if (line.front() != '"') {
        program = line.substr(0, line.find(' '));
    } else {
        for (size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            program += line[i];
        }
    }
    std::string unescaped;
    for (size_t i = 0; i < program.size(); ++i) {
        if (program[i] == '%' && i + 1 < program.size() && program[i + 1] == '%') ++i;
        unescaped += program[i];
    }
    return unescaped;
}

std::expected<void, std::string> DesktopEntry::writeApplicationEntry(const std::filesystem::path& file,
                                                                      const std::filesystem::path& executable,
                                                                      std::string_view execArguments,
                                                                      std::map<std::string, std::string> extra) {
    if (executable.empty()) return std::unexpected(std::string("The application's executable could not be found."));
    const auto folder = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected("The folder " + folder.string() + " could not be created: " + error.message() + ".");
    DesktopEntry entry;
    entry.values = std::move(extra);
    entry.values["Type"] = "Application";
    entry.values["Name"] = std::string(VazadarVariant::displayName);
    entry.values["Exec"] = quoteExecArgument(executable.string()) + std::string(execArguments);
    entry.values["Terminal"] = "false";
    if (auto written = writeFileAtomically(file, entry.text(), WriteOptions{.mode = 0644}); !written)
        return std::unexpected(written.error().message);
    return {};
}

}  // namespace vazadar
