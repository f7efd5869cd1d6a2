#include "VazadarContracts/Services/AccountPhone.hpp"

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/Base64Member.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const AccountPhone& phone) {
    return JSONObjectOut()
        .put("id", phone.id)
        .put("label", phone.label)
        .put("platform", phone.platform)
        .put("publicKey", base64Encode(phone.publicKey))
        .put("appVersion", phone.appVersion)
        .putIfPresent("createdAt", phone.createdAt)
        .putIfPresent("lastSeenAt", phone.lastSeenAt)
        .take();
}

DecodeResult<AccountPhone> fromJSON(const JSONIn& in, JSONTag<AccountPhone>) {
    AccountPhone out;
    VAZADAR_TRY_DECODE(out.id, in.decode<std::string>("id"));
    VAZADAR_TRY_DECODE(out.label, in.decode<std::string>("label"));
    VAZADAR_TRY_DECODE(out.platform, in.decode<std::string>("platform"));
    VAZADAR_TRY_DECODE(out.publicKey, decodeBase64Member(in, "publicKey"));
    VAZADAR_TRY_DECODE(out.appVersion, in.decode<std::string>("appVersion"));
    VAZADAR_TRY_DECODE(out.createdAt, in.decodeIfPresent<std::string>("createdAt"));
    VAZADAR_TRY_DECODE(out.lastSeenAt, in.decodeIfPresent<std::string>("lastSeenAt"));
    return out;
}

}  // namespace vazadar
