#pragma once
// The phone pad's folder: "PhonePad" inside the application support folder.
#include <filesystem>

namespace vazadar {

std::filesystem::path phonePadDirectory();

}  // namespace vazadar
