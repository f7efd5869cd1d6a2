#include "VazadarPlatform/Net/ProcNetTCPTable.hpp"

#include <charconv>

namespace vazadar::ProcNetTCPTable {

std::vector<std::vector<std::string_view>> listeningRows(std::string_view table, uint16_t port) {
    std::vector<std::vector<std::string_view>> rows;
    bool header = true;
    while (!table.empty()) {
        const auto nl = table.find('\n');
        std::string_view line = table.substr(0, nl);
        table = nl == std::string_view::npos ? std::string_view{} : table.substr(nl + 1);
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string_view> fields;
        while (!line.empty()) {
            const auto start = line.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            const auto end = line.find(' ');
            fields.push_back(line.substr(0, end));
            line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
        }
        if (fields.size() < 8 || fields[3] != "0A") continue;
        const auto colon = fields[1].rfind(':');
        if (colon == std::string_view::npos) continue;
        const auto portText = fields[1].substr(colon + 1);
        unsigned value = 0;
        auto [portEnd, portError] = std::from_chars(portText.data(), portText.data() + portText.size(), value, 16);
        if (portError != std::errc() || portEnd != portText.data() + portText.size() || value != port) continue;
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace vazadar::ProcNetTCPTable
