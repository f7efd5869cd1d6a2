#pragma once
// The maker's release tool: `manifest <tree> --key <file>` signs an install tree,
// `pack <tree> <archive>` packs it as a gzip'd tar, `sign-status <document> --key <file>`
// writes the signed envelope of a status document to standard output. A key file holds the
// base64 of a 32-byte Ed25519 private key (seed); it is never part of the repository.
#include <ostream>
#include <string>
#include <vector>

namespace vazadar {

class ReleaseTool {
public:
    ReleaseTool() = delete;
    // Exit status: 0 done, 1 failed, 2 usage.
    static int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};

}  // namespace vazadar
