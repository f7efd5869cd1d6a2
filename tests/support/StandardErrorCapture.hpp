#pragma once
// Runs `body` with standard error sent to a temp file; returns what was written.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

template <class F>
std::string captureStandardError(F body) {
    TempFolder temp("vazadar-stderr");
    const auto path = temp / "stderr";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    return readFile(path);
}

}  // namespace vazadar::testing
