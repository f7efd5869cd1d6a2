#include "VazadarServiceHost/Server/AuthenticatedPeer.hpp"

#include "VazadarServiceHost/Server/RegistrationStore.hpp"

namespace vazadar {

bool AuthenticatedPeer::isNative() const {
    return !module && modules.size() == 1 && modules.front() == RegistrationStore::nativeModule;
}

JSONValue AuthenticatedPeer::jsonObject() const {
    if (isNative()) return JSONValue(JSONValue::Object{{"kind", JSONValue("native")}, {"connection", JSONValue(connection)}});
    return JSONValue(JSONValue::Object{{"kind", JSONValue("mcp")},
                                       {"registration", JSONValue(registration)},
                                       {"connection", JSONValue(connection)},
                                       {"module", module ? JSONValue(*module) : JSONValue()}});
}

}  // namespace vazadar
