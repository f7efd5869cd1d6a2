#pragma once
#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshot.hpp"

namespace vazadar::SnapshotPadComposer {

// Lays the decoded key pictures out as they sit on the keypad (missing keys in the keypad's
// empty fill); nothing when the picture cannot be made.
KeypadSnapshot::PadComposer make();

}  // namespace vazadar::SnapshotPadComposer
