#pragma once

namespace vazadar {

// What the keys show while the display counts as away.
enum class KeysWhileAway { live, orbsOnly, suspended };

}  // namespace vazadar
