#include "VazadarPhonePad/Relay/RelayDerivedKeys.hpp"

#include <ostream>

namespace vazadar {

std::ostream& operator<<(std::ostream& out, const RelayDerivedKeys& keys) { return out << keys.description(); }

}  // namespace vazadar
