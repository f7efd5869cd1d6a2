#include "VazadarSessions/Sources/KimiCode/KimiSessionID.hpp"

namespace vazadar {

namespace {
bool isAlphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
}  // namespace

bool isValidKimiSessionID(std::string_view id) {
    if (id.empty() || id.size() > 160 || !isAlphanumeric(id.front())) return false;
    for (char c : id)
        if (!isAlphanumeric(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

}  // namespace vazadar
