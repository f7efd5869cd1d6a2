#pragma once
// The verdict on one "workspace_uris" text of Antigravity's summaries database: a JSON array
// of local file URLs whose first names the conversation's working folder.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct AntigravityWorkspaceResult {
    bool valid = true;
    std::optional<std::string> cwd;
    std::optional<std::string> folder;

    bool operator==(const AntigravityWorkspaceResult&) const = default;

    // Text that is not an array of strings counts as an empty array (valid, no folder); any
    // element that is not a file URL with no host or "localhost" makes the verdict invalid.
    static AntigravityWorkspaceResult fromWorkspaceURIs(std::string_view text);
};

}  // namespace vazadar
