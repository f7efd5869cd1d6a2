#include "tests/support/TempHome.hpp"

#include <cstdlib>

namespace vazadar::testing {

TempHome::TempHome() {
    setVar("HOME", root().string());
    setVar("XDG_CONFIG_HOME", (root() / "config").string());
    setVar("XDG_DATA_HOME", (root() / "data").string());
    setVar("XDG_STATE_HOME", (root() / "state").string());
    setVar("XDG_CACHE_HOME", (root() / "cache").string());
}

TempHome::~TempHome() {
    for (const auto& [name, old] : saved_) {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
}

void TempHome::save(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* old = ::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

void TempHome::setVar(const std::string& name, const std::string& value) {
    save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void TempHome::unsetVar(const std::string& name) {
    save(name);
    ::unsetenv(name.c_str());
}

}  // namespace vazadar::testing
