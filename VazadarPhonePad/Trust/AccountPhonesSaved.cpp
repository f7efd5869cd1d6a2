#include "VazadarPhonePad/Trust/AccountPhonesSaved.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

JSON toJSON(const AccountPhonesSaved& saved) {
    return JSONObjectOut()
        .put("phones", saved.phones)
        .put("fetchedAt", saved.fetchedAt)
        .putIfPresent("fetchedWall", saved.fetchedWall)
        .putIfPresent("owner", saved.owner)
        .putIfPresent("gate", saved.gate)
        .take();
}

DecodeResult<AccountPhonesSaved> fromJSON(const JSONIn& in, JSONTag<AccountPhonesSaved>) {
    AccountPhonesSaved out;
    VAZADAR_TRY_DECODE(out.phones, in.decode<std::vector<AccountPhone>>("phones"));
    VAZADAR_TRY_DECODE(out.fetchedAt, in.decode<Date>("fetchedAt"));
    VAZADAR_TRY_DECODE(out.fetchedWall, in.decodeIfPresent<Date>("fetchedWall"));
    VAZADAR_TRY_DECODE(out.owner, in.decodeIfPresent<std::string>("owner"));
    VAZADAR_TRY_DECODE(out.gate, in.decodeIfPresent<int64_t>("gate"));
    return out;
}

}  // namespace vazadar
