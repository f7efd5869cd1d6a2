#include "VazadarScenes/Model/DemoPressGate.hpp"

namespace vazadar {

// The hasher feeds -0.0 as 0.0, as equality compares them.
void hashInto(Hasher& h, const DemoPressGate& gate) { h.combineAll(gate.kind, gate.at, gate.uid); }

}  // namespace vazadar
