#pragma once
// The colour class of a feature's status text.
namespace vazadar {

enum class FeatureStatusTone { on, off, attention, problem };

}  // namespace vazadar
