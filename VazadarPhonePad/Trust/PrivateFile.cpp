#include "VazadarPhonePad/Trust/PrivateFile.hpp"

#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

bool writePrivateFile(std::string_view bytes, const std::filesystem::path& path) {
    if (path.has_parent_path() && !OwnerOnlyFile::makeFolder(path.parent_path())) return false;
    return writeFileAtomically(path, bytes, WriteOptions{0600, true}).has_value();
}

}  // namespace vazadar
