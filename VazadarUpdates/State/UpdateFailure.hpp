#pragma once
// Any failure of the update machinery, and the one line the user sees for it.
#include <string>
#include <variant>

#include "VazadarPlatform/Net/HTTPSClient.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarUpdates/State/UpdateError.hpp"
#include "VazadarUpdates/Status/BetaFetchError.hpp"
#include "VazadarUpdates/Status/BetaStatusError.hpp"

namespace vazadar {

// An error of the system or a library: its domain ("errno", "crypto", ...) and code.
struct SystemFailure {
    std::string domain;
    int code = 0;

    // errno as it stands.
    static SystemFailure fromErrno();
    bool operator==(const SystemFailure&) const = default;
};

struct UpdateFailure {
    using Value = std::variant<UpdateError, BetaFetchError, BetaStatusError, HTTPSClient::Failure, SystemFailure, ProcessRunnerError>;
    Value value;

    UpdateFailure(UpdateError error) : value(std::move(error)) {}
    UpdateFailure(BetaFetchError error) : value(error) {}
    UpdateFailure(BetaStatusError error) : value(std::move(error)) {}
    UpdateFailure(HTTPSClient::Failure failure) : value(failure) {}
    UpdateFailure(SystemFailure failure) : value(std::move(failure)) {}
    UpdateFailure(ProcessRunnerError error) : value(std::move(error)) {}

    template <class T>
    const T* as() const { return std::get_if<T>(&value); }
    bool operator==(const UpdateFailure&) const = default;

    // The user text of any failure, in this order: an update refusal's own sentence; a status
    // fetch failure, a network failure or any other error logged (one "update: " line) and
    // worded in general terms; a status codec error's own text.
    static std::string describeStatusFailure(const UpdateFailure& failure);
};

}  // namespace vazadar
