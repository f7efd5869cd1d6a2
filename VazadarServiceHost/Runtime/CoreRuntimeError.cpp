#include "VazadarServiceHost/Runtime/CoreRuntimeError.hpp"

namespace vazadar {

std::string CoreRuntimeError::description() const {
    switch (kind) {
    case Kind::bundleUnreadable: return "cannot read core bundle: " + payload;
    case Kind::unknownFunction: return "VazadarCore has no function '" + payload + "'";
    case Kind::scriptFailure:
    case Kind::pendingHostError: return payload;
    case Kind::unsupportedParameter: return "unsupported host parameter type: " + payload;
    case Kind::notInitialized: return "core runtime is not initialized";
    case Kind::bundleResourceMissing: return "vazadar-core.js is missing from the host target's resources";
    case Kind::bundleMissingExport: return "core bundle does not expose globalThis.VazadarCore";
    case Kind::invalidArgumentsJSON: return "arguments must be a JSON array";
    case Kind::resultNotSerializable: return "core function returned a value that is not JSON";
    }
    return "core runtime error";
}

}  // namespace vazadar
