#include "tests/support/ScopedEnvironment.hpp"

#include <cstdlib>

namespace vazadar::testing {

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, old] : saved_) {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
}

void ScopedEnvironment::change(const std::string& name, std::optional<std::string> value) {
    if (!saved_.contains(name)) {
        const char* old = ::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}

}  // namespace vazadar::testing
