#include "VazadarTelemetry/ExitCapture/ExitRecord.hpp"

#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

std::string ExitRecord::makeID() {
    // Eight random bytes read as one number: zero is not an id.
    for (;;) {
        std::string id = randomHexToken(8);
        if (id.find_first_not_of('0') != std::string::npos) return id;
    }
}

JSON toJSON(const ExitRecord::App& app) {
    return JSONObjectOut().put("ver", app.ver).putIfPresent("build", app.build).putIfPresent("ed", app.ed).take();
}

JSON toJSON(const ExitRecord::Image& image) {
    return JSONObjectOut().put("id", image.id).put("name", image.name).putIfPresent("load", image.load).take();
}

JSON toJSON(const ExitRecord::Frame& frame) {
    return JSONObjectOut().putIfPresent("i", frame.i).putIfPresent("o", frame.o).putIfPresent("lib", frame.lib).take();
}

JSON toJSON(const ExitRecord& r) {
    return JSONObjectOut()
        .put("id", r.id)
        .put("day", r.day)
        .put("reason", r.reason)
        .putIfPresent("signal", r.signal)
        .putIfPresent("kind", r.kind)
        .put("app", r.app)
        .putIfPresent("os", r.os)
        .putIfPresent("dbg", r.dbg)
        .putIfPresent("sig", r.sig)
        .putIfPresent("src", r.src)
        .putIfPresent("images", r.images)
        .putIfPresent("frames", r.frames)
        .take();
}

DecodeResult<ExitRecord::App> fromJSON(const JSONIn& in, JSONTag<ExitRecord::App>) {
    ExitRecord::App app;
    VAZADAR_TRY_DECODE(app.ver, in.decode<std::string>("ver"));
    VAZADAR_TRY_DECODE(app.build, in.decodeIfPresent<std::string>("build"));
    VAZADAR_TRY_DECODE(app.ed, in.decodeIfPresent<std::string>("ed"));
    return app;
}

DecodeResult<ExitRecord::Image> fromJSON(const JSONIn& in, JSONTag<ExitRecord::Image>) {
    ExitRecord::Image image;
    VAZADAR_TRY_DECODE(image.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(image.name, in.decode<std::string>("name"));
    VAZADAR_TRY_DECODE(image.load, in.decodeIfPresent<uint64_t>("load"));
    return image;
}

DecodeResult<ExitRecord::Frame> fromJSON(const JSONIn& in, JSONTag<ExitRecord::Frame>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Frame"));
    ExitRecord::Frame frame;
    VAZADAR_TRY_DECODE(frame.i, in.decodeIfPresent<int64_t>("i"));
    VAZADAR_TRY_DECODE(frame.o, in.decodeIfPresent<uint64_t>("o"));
    VAZADAR_TRY_DECODE(frame.lib, in.decodeIfPresent<std::string>("lib"));
    return frame;
}

DecodeResult<ExitRecord> fromJSON(const JSONIn& in, JSONTag<ExitRecord>) {
    ExitRecord r;
    VAZADAR_TRY_DECODE(r.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(r.day, in.decode<std::string>("day"));
    VAZADAR_TRY_DECODE(r.reason, in.decode<std::string>("reason"));
    VAZADAR_TRY_DECODE(r.signal, in.decodeIfPresent<std::string>("signal"));
    VAZADAR_TRY_DECODE(r.kind, in.decodeIfPresent<std::string>("kind"));
    VAZADAR_TRY_DECODE(r.app, in.decode<ExitRecord::App>("app"));
    VAZADAR_TRY_DECODE(r.os, in.decodeIfPresent<std::string>("os"));
    VAZADAR_TRY_DECODE(r.dbg, in.decodeIfPresent<int64_t>("dbg"));
    VAZADAR_TRY_DECODE(r.sig, in.decodeIfPresent<int64_t>("sig"));
    VAZADAR_TRY_DECODE(r.src, in.decodeIfPresent<std::string>("src"));
    VAZADAR_TRY_DECODE(r.images, in.decodeIfPresent<std::vector<ExitRecord::Image>>("images"));
    VAZADAR_TRY_DECODE(r.frames, in.decodeIfPresent<std::vector<ExitRecord::Frame>>("frames"));
    return r;
}

}  // namespace vazadar
