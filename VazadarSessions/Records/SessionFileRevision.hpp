#pragma once
#include "VazadarPlatform/Files/FileRevision.hpp"

namespace vazadar {

// Session files are re-read when their stat identity changes.
using SessionFileRevision = FileRevision;

}  // namespace vazadar
