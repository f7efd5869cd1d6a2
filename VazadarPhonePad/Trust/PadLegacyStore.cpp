#include "VazadarPhonePad/Trust/PadLegacyStore.hpp"

namespace vazadar::PadLegacyStore {

bool purge(std::string_view) { return true; }

}  // namespace vazadar::PadLegacyStore
