#include "Vazadar/VazadarApp/Agents/AdapterAPIPageText.hpp"

namespace vazadar {

std::string AdapterAPIPageText::statusWord(const AdapterAPIModel& api) {
    switch (api.status.kind) {
        case AdapterAPIStatus::Kind::serving: return "written";
        case AdapterAPIStatus::Kind::waitingForSocket: return "waiting for socket";
        case AdapterAPIStatus::Kind::off: return api.enabled ? "starting" : "off";
    }
    return "off";
}

std::string AdapterAPIPageText::curlExample(const std::string& discoveryPath) {
    std::string escaped;
    for (char c : discoveryPath) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') escaped += '\\';
        escaped += c;
    }
    return "F=\"" + escaped + "\"\n" +
           "S=$(jq -r .socketPath \"$F\")\n"
           "curl -sS --unix-socket \"$S\" \\\n"
           "  -K <(printf 'header = \"Authorization: Bearer %s\"\\n' \\\n"
           "         \"$(jq -r .token \"$F\")\") \\\n"
           "  -H 'Content-Type: application/json' \\\n"
           "  http://localhost/a/v1/info";
}

}  // namespace vazadar
