#include "VazadarSessions/Sources/Adapter/ExternalAdapterInfo.hpp"

#include "VazadarSessions/Sources/Adapter/AdapterAllowFingerprint.hpp"

namespace vazadar {

std::string ExternalAdapterInfo::allowFingerprint() const {
    return AdapterAllowFingerprint::digest(descriptor, urlSchemes, icon);
}

}  // namespace vazadar
