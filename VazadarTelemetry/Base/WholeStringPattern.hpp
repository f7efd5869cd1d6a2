#pragma once
// A regular expression that must match a whole text: case-sensitive, byte-wise, no locale.
// Compiled once; safe to match from any thread.
#include <string_view>

namespace vazadar {

class WholeStringPattern {
public:
    // A pattern that does not compile is a programming error: the process ends with a
    // message naming `source`.
    WholeStringPattern(std::string_view pattern, std::string_view source);
    ~WholeStringPattern();
    WholeStringPattern(const WholeStringPattern&) = delete;
    WholeStringPattern& operator=(const WholeStringPattern&) = delete;

    // True when the pattern matches all of `text`, from its first byte to its last.
    bool matches(std::string_view text) const;

private:
    void* code_ = nullptr;  // pcre2_code
};

}  // namespace vazadar
