#pragma once
// A stand-in for ssh in a temp folder: it records its arguments, checks the options, and runs
// the remote command locally with the folder's "home" as HOME and a plain PATH. Hosts other
// than "devbox" fail as ssh does (status 255 and an error line); so does every host while
// "refuse" exists.
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

class FakeSSH {
public:
    FakeSSH() {
        std::string dir = folder_.string();
        writeFile(home() / ".keep", "");
        writeFile(folder_ / "ssh",
                  "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + dir + "/ssh.argv'\n"
                  "echo --- >> '" + dir + "/ssh.argv'\n"
                  "while [ $# -gt 1 ]; do\n"
                  "  case \"$1\" in\n"
                  "    -o) case \"$2\" in BatchMode=yes|ConnectTimeout=10|ServerAliveInterval=15|ServerAliveCountMax=3) ;;\n"
                  "        *) echo \"ssh: unexpected option $2\" >&2; exit 255 ;; esac; shift 2 ;;\n"
                  "    -T) shift ;;\n"
                  "    --) shift; break ;;\n"
                  "    -*) echo \"ssh: unknown option $1\" >&2; exit 255 ;;\n"
                  "    *) break ;;\n"
                  "  esac\n"
                  "done\n"
                  "[ $# -eq 2 ] || { echo 'usage: ssh [options] host command' >&2; exit 255; }\n"
                  "if [ \"$1\" != devbox ]; then\n"
                  "  echo \"ssh: Could not resolve hostname $1: Name or service not known\" >&2; exit 255\n"
                  "fi\n"
                  "if [ -e '" + dir + "/refuse' ]; then echo 'devbox: Permission denied (publickey).' >&2; exit 255; fi\n"
                  "echo $$ > '" + dir + "/ssh.pid'\n"
                  "cd '" + dir + "/home' && HOME='" + dir + "/home' PATH=/usr/bin:/bin exec /bin/sh -c \"$2\"\n",
                  std::filesystem::perms::owner_all);
    }

    std::filesystem::path executable() const { return folder_ / "ssh"; }
    std::filesystem::path home() const { return folder_ / "home"; }
    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    std::string arguments() const {
        return std::filesystem::exists(folder_ / "ssh.argv") ? readFile(folder_ / "ssh.argv") : std::string();
    }

private:
    TempFolder folder_{"vzs"};
};

}  // namespace vazadar::testing
