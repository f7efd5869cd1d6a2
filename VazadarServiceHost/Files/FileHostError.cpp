#include "VazadarServiceHost/Files/FileHostError.hpp"

namespace vazadar {

std::string FileHostError::description() const {
    const std::string code = "(errno " + std::to_string(errnoValue) + ")";
    switch (kind) {
    case Kind::lstatFailed: return "lstat " + path + " failed " + code;
    case Kind::realpathFailed: return "realpath " + path + " failed " + code;
    case Kind::listDirFailed: return "cannot list " + path + " " + code;
    case Kind::freeBytesFailed: return "statfs " + path + " failed " + code;
    }
    return "file host error " + code;
}

}  // namespace vazadar
