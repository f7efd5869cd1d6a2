#pragma once
// The focus-view element a pane client pressed, as far as a decision or answer is concerned.
namespace vazadar {

enum class PaneFocusRole { deny, allow, send, other };

}  // namespace vazadar
