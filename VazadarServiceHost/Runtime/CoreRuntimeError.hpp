#pragma once
// Why the core runtime could not start or a core call failed; the description is what logs
// and error replies show.
#include <string>

namespace vazadar {

struct CoreRuntimeError {
    enum class Kind {
        bundleUnreadable,       // payload: the read error
        unknownFunction,        // payload: the function name
        scriptFailure,          // payload: the first recorded message
        pendingHostError,       // payload: the message left from before the call
        unsupportedParameter,   // payload: the script value's type name
        notInitialized,
        bundleResourceMissing,
        bundleMissingExport,
        invalidArgumentsJSON,
        resultNotSerializable,
    };
    Kind kind = Kind::notInitialized;
    std::string payload{};

    static CoreRuntimeError of(Kind kind, std::string payload = {}) { return {kind, std::move(payload)}; }

    std::string description() const;
    bool operator==(const CoreRuntimeError&) const = default;
};

}  // namespace vazadar
