#pragma once
// The overall verdict of the set-up check, mildest first.
namespace vazadar {

enum class CheckSetupStatus { ok, warning, problem };

}  // namespace vazadar
