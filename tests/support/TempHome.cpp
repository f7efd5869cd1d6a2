#include "tests/support/TempHome.hpp"

namespace vazadar::testing {

TempHome::TempHome() {
    setVar("HOME", root().string());
    setVar("XDG_CONFIG_HOME", (root() / "config").string());
    setVar("XDG_DATA_HOME", (root() / "data").string());
    setVar("XDG_STATE_HOME", (root() / "state").string());
    setVar("XDG_CACHE_HOME", (root() / "cache").string());
}

}  // namespace vazadar::testing
