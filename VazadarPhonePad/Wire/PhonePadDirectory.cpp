#include "VazadarPhonePad/Wire/PhonePadDirectory.hpp"

#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {

std::filesystem::path phonePadDirectory() { return AppPaths::applicationSupport() / "PhonePad"; }

}  // namespace vazadar
