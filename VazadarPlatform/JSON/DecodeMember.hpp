#pragma once
// Assigns a decoded member or returns its decode error from the enclosing function.
#include <expected>
#include <utility>

#define VAZADAR_TRY_DECODE(target, expr)                                     \
    do {                                                                     \
        auto vazadarDecoded_ = (expr);                                       \
        if (!vazadarDecoded_) return std::unexpected(std::move(vazadarDecoded_.error())); \
        target = std::move(*vazadarDecoded_);                                \
    } while (0)
