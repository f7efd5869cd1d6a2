#pragma once
// The value of a crypto primitive's result, for test peers whose keys cannot fail to be made.
#include <cstdlib>
#include <expected>
#include <utility>

#include "VazadarPlatform/Crypto/CryptoError.hpp"

namespace vazadar::testing {

template <class T>
T orAbort(std::expected<T, CryptoError> value) {
    if (!value) std::abort();
    return std::move(*value);
}

}  // namespace vazadar::testing
