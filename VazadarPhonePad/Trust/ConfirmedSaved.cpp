#include "VazadarPhonePad/Trust/ConfirmedSaved.hpp"

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/Base64Member.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const ConfirmedPin& pin) {
    return JSONObjectOut()
        .put("id", pin.id)
        .put("publicKey", base64Encode(pin.publicKey))
        .put("confirmedAt", pin.confirmedAt)
        .put("source", pin.source)
        .take();
}

JSON toJSON(const DeniedEntry& entry) {
    return JSONObjectOut().put("id", entry.id).put("publicKey", base64Encode(entry.publicKey)).put("at", entry.at).take();
}

JSON toJSON(const ConfirmedSaved& saved) {
    return JSONObjectOut()
        .put("owner", saved.owner)
        .put("pins", saved.pins)
        .put("denied", saved.denied)
        .put("noticePending", saved.noticePending)
        .take();
}

DecodeResult<ConfirmedPin> fromJSON(const JSONIn& in, JSONTag<ConfirmedPin>) {
    ConfirmedPin out;
    VAZADAR_TRY_DECODE(out.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(out.publicKey, decodeBase64Member(in, "publicKey"));
    VAZADAR_TRY_DECODE(out.confirmedAt, in.decode<Date>("confirmedAt"));
    VAZADAR_TRY_DECODE(out.source, in.decode<PinSource>("source"));
    return out;
}

DecodeResult<DeniedEntry> fromJSON(const JSONIn& in, JSONTag<DeniedEntry>) {
    DeniedEntry out;
    VAZADAR_TRY_DECODE(out.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(out.publicKey, decodeBase64Member(in, "publicKey"));
    VAZADAR_TRY_DECODE(out.at, in.decode<Date>("at"));
    return out;
}

DecodeResult<ConfirmedSaved> fromJSON(const JSONIn& in, JSONTag<ConfirmedSaved>) {
    ConfirmedSaved out;
    VAZADAR_TRY_DECODE(out.owner, in.decode<std::string>("owner"));
    VAZADAR_TRY_DECODE(out.pins, in.decode<std::vector<ConfirmedPin>>("pins"));
    VAZADAR_TRY_DECODE(out.denied, in.decode<std::vector<DeniedEntry>>("denied"));
    VAZADAR_TRY_DECODE(out.noticePending, in.decode<bool>("noticePending"));
    return out;
}

}  // namespace vazadar
