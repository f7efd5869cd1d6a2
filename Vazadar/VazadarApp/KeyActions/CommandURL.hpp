#pragma once
// A command link split into its command and argument: the host names the command when there
// is one, else the first path piece; empty pieces are dropped and pieces lower-cased.
#include <string>
#include <utility>

#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

struct CommandURL {
    static std::pair<std::string, std::string> split(const URL& url);
};

}  // namespace vazadar
