#include <gtest/gtest.h>

#include "VazadarContracts/Settings/EmptyKeyURLValidator.hpp"

using namespace vazadar;

namespace {

struct Case {
    std::string text;
    std::optional<EmptyKeyURLError> error;  // nullopt: success
    std::optional<std::string> url;         // the URL on success (nullopt: no link)
};

}  // namespace

TEST(EmptyKeyURLValidatorTest, RulesInOrder) {
    const std::string long513 = "https://example.com/" + std::string(493, 'a');
    const std::string exactly512 = "https://example.com/" + std::string(492, 'a');
    std::string euros = "https://example.com/";
    while (euros.size() < 200 * 3) euros += "\xE2\x82\xAC";  // 200-odd characters, over 512 bytes
    const Case cases[] = {
        {"", {}, {}},
        {" \t\r\n ", {}, {}},
        {"  https://example.com/x\n", {}, "https://example.com/x"},
        {"https://example.com/a b", EmptyKeyURLError::malformed, {}},
        {"https://example.com/a\tb", EmptyKeyURLError::malformed, {}},
        {"https://example.com/a\xC2\xA0" "b", EmptyKeyURLError::malformed, {}},   // no-break space
        {"https://example.com/a\xE2\x80\xA8" "b", EmptyKeyURLError::malformed, {}},  // line separator
        {"https://example.com/\x7F", EmptyKeyURLError::malformed, {}},
        {long513, EmptyKeyURLError::tooLong, {}},
        {long513.substr(0, 30) + " " + long513.substr(31), EmptyKeyURLError::tooLong, {}},
        {exactly512, {}, exactly512},
        {euros, EmptyKeyURLError::tooLong, {}},
        {"https://example.com/a\xC2\x85" "b", EmptyKeyURLError::malformed, {}},    // next line
        {"https://example.com/a\xE3\x80\x80" "b", EmptyKeyURLError::malformed, {}},  // ideographic space
        {"https://example.com/a\x0B" "b", EmptyKeyURLError::malformed, {}},
        {"HTTPS://Example.com/Path?Q=1#F", {}, "https://Example.com/Path?Q=1#F"},
        {"https://user:pw@example.com/", EmptyKeyURLError::malformed, {}},
        {"https://user@example.com/", EmptyKeyURLError::malformed, {}},
        {"javascript://user@x/alert(1)", EmptyKeyURLError::malformed, {}},
        {"FILE:///etc", EmptyKeyURLError::forbiddenScheme, {}},
        {"javascript:alert(1)", EmptyKeyURLError::forbiddenScheme, {}},
        {"vazadar://approve", EmptyKeyURLError::forbiddenScheme, {}},
        {"x-apple.systempreferences:com.apple", EmptyKeyURLError::forbiddenScheme, {}},
        {"smb://server/share", EmptyKeyURLError::forbiddenScheme, {}},
        {"JAVASCRIPT:alert(1)", EmptyKeyURLError::forbiddenScheme, {}},
        {"VaZaDaR://on", EmptyKeyURLError::forbiddenScheme, {}},
        {"Ms-Settings:display", EmptyKeyURLError::forbiddenScheme, {}},
        {"telnet://host", EmptyKeyURLError::forbiddenScheme, {}},
        {"mailto:someone@example.com", {}, "mailto:someone@example.com"},
        {"http://localhost:3000/x", {}, "http://localhost:3000/x"},
        {"http://localhost", {}, "http://localhost"},
        {"https://e", {}, "https://e"},
        {"https://", EmptyKeyURLError::malformed, {}},
        {"http://LOCALHOST/", {}, "http://LOCALHOST/"},
        {"http://127.0.0.1/", {}, "http://127.0.0.1/"},
        {"http://[::1]:8080/", {}, "http://[::1]:8080/"},
        {"http://example.com/", EmptyKeyURLError::insecureHTTP, {}},
        {"http://127.0.0.2/", EmptyKeyURLError::insecureHTTP, {}},
        {"http:///path", EmptyKeyURLError::malformed, {}},
        {"https:///path", EmptyKeyURLError::malformed, {}},
        {"https:example", EmptyKeyURLError::malformed, {}},
        {std::string(33, 'a') + "://x", EmptyKeyURLError::malformed, {}},
        {std::string(32, 'a') + "://x", {}, std::string(32, 'a') + "://x"},
        {"1app://x", EmptyKeyURLError::malformed, {}},
        {"my_app://x", EmptyKeyURLError::malformed, {}},
        {"example.com", EmptyKeyURLError::malformed, {}},
        {"/relative/path", EmptyKeyURLError::malformed, {}},
        {"yourapp://open", {}, "yourapp://open"},
        {"Obsidian://open?vault=x", {}, "obsidian://open?vault=x"},
        {"https://ex\xC3\xA4mple.com/", EmptyKeyURLError::malformed, {}},
        {"https://example.com/\xFF", EmptyKeyURLError::malformed, {}},
    };
    for (const auto& c : cases) {
        auto r = EmptyKeyURLValidator::validate(c.text);
        if (c.error) {
            ASSERT_FALSE(r.has_value()) << c.text;
            EXPECT_EQ(r.error(), *c.error) << c.text;
        } else {
            ASSERT_TRUE(r.has_value()) << c.text << " -> " << toString(r.error());
            if (c.url) {
                ASSERT_TRUE(r->has_value()) << c.text;
                EXPECT_EQ((*r)->absoluteString, *c.url) << c.text;
            } else {
                EXPECT_FALSE(r->has_value()) << c.text;
            }
        }
    }
}

TEST(EmptyKeyURLValidatorTest, ErrorsAndTheirWording) {
    EXPECT_EQ(EmptyKeyURLValidator::forbiddenSchemes().size(), 28u);
    EXPECT_EQ(toString(EmptyKeyURLError::insecureHTTP), "insecureHTTP");
    EXPECT_EQ(fromString<EmptyKeyURLError>("tooLong"), EmptyKeyURLError::tooLong);
    EXPECT_EQ(userMessage(EmptyKeyURLError::tooLong), "This link is too long. Use 512 characters or fewer.");
}
