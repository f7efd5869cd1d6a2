#include "VazadarPhonePad/Trust/PadAuthorizer.hpp"

namespace vazadar {

PadAuthorizer::~PadAuthorizer() = default;

}  // namespace vazadar
