#include "VazadarUpdates/Channel/ReleasePublicKey.hpp"

namespace vazadar {

std::string_view ReleasePublicKey::base64() { return VAZADAR_RELEASE_PUBLIC_KEY; }

}  // namespace vazadar
