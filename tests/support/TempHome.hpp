#pragma once
// A temporary HOME with the XDG_* folders under it; the variables it sets come back when the
// value goes.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return folder_.path(); }

    // Sets or unsets a variable until the value goes.
    void setVar(const std::string& name, const std::string& value);
    void unsetVar(const std::string& name);

private:
    void save(const std::string& name);

    TempFolder folder_{"vazadar-settings"};
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace vazadar::testing
