#pragma once
// The rule for a remote host alias the user adds: it reaches ssh's arguments, so it may hold
// only letters, digits and "._@:-" and never begin with "-" (it can never read as an option).
#include <expected>
#include <string>
#include <string_view>

namespace vazadar {

class RemoteHostAlias {
public:
    RemoteHostAlias() = delete;

    // Whitespace and newlines cut from both ends.
    static std::string trimmed(std::string_view alias);
    // The sentence to show when the alias is refused.
    static std::expected<void, std::string> check(std::string_view alias);
};

}  // namespace vazadar
