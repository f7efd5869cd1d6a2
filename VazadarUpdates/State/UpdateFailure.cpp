#include "VazadarUpdates/State/UpdateFailure.hpp"

#include <cerrno>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

namespace {

std::string networkFailureName(HTTPSClient::Failure failure) {
    switch (failure) {
        case HTTPSClient::Failure::invalidURL: return "invalidURL";
        case HTTPSClient::Failure::offline: return "offline";
        case HTTPSClient::Failure::connection: return "connection";
        case HTTPSClient::Failure::tls: return "tls";
        case HTTPSClient::Failure::timedOut: return "timedOut";
        case HTTPSClient::Failure::tooLarge: return "tooLarge";
        case HTTPSClient::Failure::malformed: return "malformed";
        case HTTPSClient::Failure::cancelled: return "cancelled";
    }
    return "unknown";
}

}  // namespace

SystemFailure SystemFailure::fromErrno() { return {"errno", errno}; }

std::string UpdateFailure::describeStatusFailure(const UpdateFailure& failure) {
    if (const auto* error = failure.as<UpdateError>()) return error->description();
    if (const auto* error = failure.as<BetaFetchError>()) {
        AppLog::log("update: status fetch failed (" + error->description() + ")");
        return UpdateProgressCopy::unexpectedAnswer();
    }
    if (const auto* error = failure.as<BetaStatusError>()) {
        if (error->kind == BetaStatusError::Kind::wrongChannel) return "Wrong update status channel";
        return error->description();
    }
    if (const auto* network = failure.as<HTTPSClient::Failure>()) {
        AppLog::log("update: network request failed (" + networkFailureName(*network) + ")");
        if (*network == HTTPSClient::Failure::offline) return std::string(UpdateProgressCopy::offline);
        return UpdateProgressCopy::unreachable();
    }
    if (const auto* launch = failure.as<ProcessRunnerError>()) {
        AppLog::log("update: operation failed (" + launch->description() + ")");
        return std::string(UpdateProgressCopy::somethingWentWrong);
    }
    const auto& other = std::get<SystemFailure>(failure.value);
    AppLog::log("update: operation failed (" + other.domain + " code " + std::to_string(other.code) + ")");
    return std::string(UpdateProgressCopy::somethingWentWrong);
}

}  // namespace vazadar
