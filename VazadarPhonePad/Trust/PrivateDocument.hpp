#pragma once
// JSON documents kept in owner-only files (trust lists and decisions).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPhonePad/Trust/PrivateFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

// Larger files are refused unread.
inline constexpr size_t maximumPrivateDocumentBytes = 4 * 1024 * 1024;

// The document in `path`; nothing when it is missing, a link, not a regular file, owned by
// another user, oversized or not a valid T.
template <class T>
std::optional<T> readPrivateDocument(const std::filesystem::path& path) {
    auto bytes = readRegularFile(path, ReadOptions{maximumPrivateDocumentBytes, true});
    if (!bytes) return std::nullopt;
    auto decoded = decodeJSON<T>(*bytes);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

// The document as compact JSON with sorted keys; nothing when a number is not finite.
template <class T>
std::optional<std::string> encodePrivateDocument(const T& value) {
    auto encoded = encodeJSON(toJSON(value));
    if (!encoded) return std::nullopt;
    return std::move(*encoded);
}

// Writes the document with writePrivateFile; false when it cannot be encoded or written.
template <class T>
bool writePrivateDocument(const T& value, const std::filesystem::path& path) {
    auto encoded = encodePrivateDocument(value);
    return encoded && writePrivateFile(*encoded, path);
}

}  // namespace vazadar
