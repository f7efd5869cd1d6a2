#pragma once
// Finds this user's running desktop applications by identifier: a /proc scan for processes
// whose executable carries one of the names known for that identifier. An application made
// of several processes (Electron) is named by its main one, whose parent is not the same
// program.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/SessionFocus/RunningApplication.hpp"

namespace vazadar {

class RunningApplications {
public:
    using NameTable = std::map<std::string, std::vector<std::string>>;

    // The executable names of the agents' desktop apps and of cmux.
    static const NameTable& standardNames();

    explicit RunningApplications(NameTable names = standardNames());

    // The main processes of the application, lowest process id first.
    std::vector<RunningApplication> applications(const std::string& bundleIdentifier) const;
    // The first of them.
    std::optional<RunningApplication> first(const std::string& bundleIdentifier) const;

private:
    NameTable names_;
};

}  // namespace vazadar
