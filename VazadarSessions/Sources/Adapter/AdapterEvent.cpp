#include "VazadarSessions/Sources/Adapter/AdapterEvent.hpp"

namespace vazadar {

JSONValue AdapterEvent::jsonObject() const {
    JSONValue::Object o{{"sequence", sequence}, {"type", type}, {"sessionId", sessionID}, {"host", host}};
    if (requestID) o.emplace("requestId", *requestID);
    if (decision) o.emplace("decision", *decision);
    if (picks) {
        JSONValue::Array all;
        for (const auto& question : *picks) {
            JSONValue::Array one;
            for (int pick : question) one.emplace_back(pick);
            all.emplace_back(std::move(one));
        }
        o.emplace("picks", std::move(all));
    }
    if (expiresAt) o.emplace("expiresAt", expiresAt->timeIntervalSince1970());
    return JSONValue(std::move(o));
}

}  // namespace vazadar
