#include "VazadarTelemetry/Store/TelemetryFile.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

std::optional<double> unixSeconds(const std::optional<Date>& date) {
    if (!date) return std::nullopt;
    return date->timeIntervalSince1970();
}

DecodeResult<std::optional<Date>> decodeUnixDate(const JSONIn& in, std::string_view key) {
    auto seconds = in.decodeIfPresent<double>(key);
    if (!seconds) return std::unexpected(seconds.error());
    if (!*seconds) return std::optional<Date>();
    return std::optional<Date>(Date::fromUnix(**seconds));
}

}  // namespace

JSON toJSON(const TelemetryFile& f) {
    return JSONObjectOut()
        .put("v", f.v)
        .put("days", f.days)
        .put("running", f.running)
        .putIfPresent("stopUntil", unixSeconds(f.stopUntil))
        .putIfPresent("lastPartialAt", unixSeconds(f.lastPartialAt))
        .putIfPresent("exits", f.exits)
        .take();
}

DecodeResult<TelemetryFile> fromJSON(const JSONIn& in, JSONTag<TelemetryFile>) {
    TelemetryFile f;
    VAZADAR_TRY_DECODE(f.v, in.decode<int64_t>("v"));
    VAZADAR_TRY_DECODE(f.days, in.decode<std::vector<DayAggregate>>("days"));
    VAZADAR_TRY_DECODE(f.running, in.decode<bool>("running"));
    VAZADAR_TRY_DECODE(f.stopUntil, decodeUnixDate(in, "stopUntil"));
    VAZADAR_TRY_DECODE(f.lastPartialAt, decodeUnixDate(in, "lastPartialAt"));
    VAZADAR_TRY_DECODE(f.exits, in.decodeIfPresent<std::vector<ExitRecord>>("exits"));
    return f;
}

}  // namespace vazadar
