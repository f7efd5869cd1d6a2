#include "VazadarTelemetry/Base/WholeStringPattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace vazadar {

namespace {

pcre2_code* asCode(void* code) { return static_cast<pcre2_code*>(code); }

}  // namespace

WholeStringPattern::WholeStringPattern(std::string_view pattern, std::string_view source) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error,
                          &offset, nullptr);
    if (!code_) {
        PCRE2_UCHAR message[256] = {};
        pcre2_get_error_message(error, message, sizeof message);
        std::fprintf(stderr, "%.*s: the pattern %.*s does not compile at offset %zu: %s\n", static_cast<int>(source.size()),
                     source.data(), static_cast<int>(pattern.size()), pattern.data(), static_cast<size_t>(offset),
                     reinterpret_cast<const char*>(message));
        std::abort();
    }
    // Matching is on the hot path of every sample; compile to machine code when available.
    pcre2_jit_compile(asCode(code_), PCRE2_JIT_COMPLETE);
}

WholeStringPattern::~WholeStringPattern() { pcre2_code_free(asCode(code_)); }

bool WholeStringPattern::matches(std::string_view text) const {
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(pcre2_match_data_create(1, nullptr),
                                                                             &pcre2_match_data_free);
    if (!data) return false;
    // An empty view may carry no pointer, which the matcher refuses.
    const char* subject = text.data() ? text.data() : "";
    return pcre2_match(asCode(code_), reinterpret_cast<PCRE2_SPTR>(subject), text.size(), 0, 0, data.get(), nullptr) >= 0;
}

}  // namespace vazadar
