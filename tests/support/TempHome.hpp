#pragma once
// A temporary HOME with the XDG_* folders under it; the variables it sets come back when the
// value goes.
#include <filesystem>
#include <string>

#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

class TempHome {
public:
    TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return folder_.path(); }

    // Sets or unsets a variable until the value goes.
    void setVar(const std::string& name, const std::string& value) { environment_.set(name, value); }
    void unsetVar(const std::string& name) { environment_.unset(name); }

private:
    TempFolder folder_{"vazadar-settings"};
    ScopedEnvironment environment_;
};

}  // namespace vazadar::testing
