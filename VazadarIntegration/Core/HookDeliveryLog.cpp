#include "VazadarIntegration/Core/HookDeliveryLog.hpp"

#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

namespace vazadar {

std::string HookDeliveryLog::Entry::lastErrorText(Date now) const {
    auto local = [](Date date) {
        const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
        std::tm tm{};
        localtime_r(&seconds, &tm);
        return tm;
    };
    const std::tm at = local(this->at), today = local(now);
    char time[32], day[32];
    std::strftime(time, sizeof time, "%H:%M", &at);
    std::strftime(day, sizeof day, "%e %b", &at);
    std::string dayText = day;
    if (dayText.starts_with(' ')) dayText.erase(0, 1);
    const bool sameDay = at.tm_year == today.tm_year && at.tm_yday == today.tm_yday;
    return "Last hook error: curl exit " + std::to_string(curlExit) + " at " + (sameDay ? "" : dayText + ", ") + time;
}

std::filesystem::path HookDeliveryLog::fileURL(const std::filesystem::path& supportFolder) {
    return supportFolder / "hook-errors.log";
}

std::optional<HookDeliveryLog::Entry> HookDeliveryLog::lastEntry(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return lastEntryIn(text);
}

std::optional<HookDeliveryLog::Entry> HookDeliveryLog::lastEntryIn(std::string_view text) {
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        auto line = rest.substr(0, nl);
        if (!line.empty()) lines.push_back(line);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::vector<std::string_view> pieces;
        std::string_view l = *line;
        while (!l.empty()) {
            const auto sp = l.find(' ');
            if (sp != 0) pieces.push_back(l.substr(0, sp));
            if (sp == std::string_view::npos) break;
            l.remove_prefix(sp + 1);
        }
        if (pieces.size() != 4 || pieces[1] != "curl" || pieces[2] != "exit") continue;
        double seconds = 0;
        auto [timeEnd, timeError] = std::from_chars(pieces[0].data(), pieces[0].data() + pieces[0].size(), seconds);
        if (timeError != std::errc() || timeEnd != pieces[0].data() + pieces[0].size() || !(seconds > 0)) continue;
        std::string_view code = pieces[3];
        if (code.starts_with('+')) code.remove_prefix(1);
        int64_t exit = 0;
        auto [codeEnd, codeError] = std::from_chars(code.data(), code.data() + code.size(), exit);
        if (codeError != std::errc() || codeEnd != code.data() + code.size()) continue;
        return Entry{exit, Date::fromUnix(seconds)};
    }
    return std::nullopt;
}

}  // namespace vazadar
