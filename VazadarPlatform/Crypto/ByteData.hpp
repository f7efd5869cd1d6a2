#pragma once
// Byte strings held in std::string as the unsigned bytes OpenSSL takes.
#include <string>
#include <string_view>

namespace vazadar {

inline const unsigned char* byteData(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }
inline unsigned char* byteData(std::string& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

}  // namespace vazadar
