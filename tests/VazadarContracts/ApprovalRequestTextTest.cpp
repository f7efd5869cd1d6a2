#include <gtest/gtest.h>

#include "VazadarContracts/Session/ApprovalRequestText.hpp"

namespace vazadar {
namespace {

using Text = std::optional<std::string>;

PendingApprovalInfo request(Text reason, Text command, Text requestText, std::string summary, bool appServer,
                            Text cwd = std::nullopt, std::string tool = "Bash") {
    PendingApprovalInfo a;
    a.requestID = "r";
    a.toolName = std::move(tool);
    a.commandSummary = std::move(summary);
    a.reason = std::move(reason);
    a.command = std::move(command);
    a.requestText = std::move(requestText);
    a.cwd = std::move(cwd);
    if (appServer) a.appServerTarget = CodexAppServerApprovalTarget{"local", "t", "u", "i", "r"};
    return a;
}

TEST(ApprovalRequestTextTest, QuestionTable) {
    struct Case {
        Text reason;
        std::string tool;
        std::string question;
    } cases[] = {
        {std::nullopt, "Bash", "Allow Bash?"},
        {"   ", "Bash", "Allow Bash?"},
        {"\t\n\u2028", "Edit", "Allow Edit?"},
        {"   ", "", "Allow ?"},
        {"  Needs network  ", "Bash", "  Needs network  "},
        {"Why", "Bash", "Why"},
    };
    for (const auto& c : cases) {
        auto text = ApprovalRequestText::fromApproval(request(c.reason, "ls", std::nullopt, "s", false, std::nullopt, c.tool));
        EXPECT_EQ(text.question, c.question) << c.reason.value_or("<absent>");
    }
}

TEST(ApprovalRequestTextTest, CommandTable) {
    struct Case {
        const char* name;
        Text command;
        Text requestText;
        std::string summary;
        bool appServer;
        std::string expected;
    } cases[] = {
        {"app server prefers request text", "make", "run make", "s", true, "run make"},
        {"plain request prefers command", "make", "run make", "s", false, "make"},
        {"blank request text falls back to command", "make", " \n", "s", true, "make"},
        {"then to the summary", std::nullopt, " ", "summary", true, "summary"},
        {"plain request falls back to request text", "  ", "run make", "s", false, "run make"},
        {"empty summary stays", std::nullopt, std::nullopt, "", false, ""},
        {"blank summary stays unchanged", std::nullopt, std::nullopt, "   ", false, "   "},
        {"untrimmed command", "  ls  ", std::nullopt, "s", false, "  ls  "},
    };
    for (const auto& c : cases) {
        auto text = ApprovalRequestText::fromApproval(request(std::nullopt, c.command, c.requestText, c.summary, c.appServer));
        EXPECT_EQ(text.command, c.expected) << c.name;
    }
}

TEST(ApprovalRequestTextTest, DisplayAndDetailTexts) {
    auto empty = ApprovalRequestText::fromApproval(request(std::nullopt, std::nullopt, std::nullopt, "", false));
    EXPECT_EQ(empty.command, "");
    EXPECT_EQ(empty.displayText(), "Allow Bash?");
    EXPECT_EQ(empty.detailText(), "Allow Bash?");

    auto spaces = ApprovalRequestText::fromApproval(request(std::nullopt, std::nullopt, std::nullopt, "   ", false));
    EXPECT_EQ(spaces.displayText(), "Allow Bash?\n\n   ");

    for (Text cwd : {Text(""), Text("\n"), Text(" \u3000 ")}) {
        auto text = ApprovalRequestText::fromApproval(request(std::nullopt, "ls", std::nullopt, "s", false, cwd));
        EXPECT_FALSE(text.cwd);
        EXPECT_EQ(text.detailText(), text.displayText());
    }
    auto withCwd = ApprovalRequestText::fromApproval(request("Why", "ls", std::nullopt, "s", false, " /work "));
    EXPECT_EQ(withCwd.cwd, " /work ");
    EXPECT_EQ(withCwd.displayText(), "Why\n\nls");
    EXPECT_EQ(withCwd.detailText(), "Why\n\nls\n\n /work ");
}

TEST(ApprovalRequestTextTest, BlankTestAndEquality) {
    EXPECT_TRUE(ApprovalRequestText::isBlank(""));
    EXPECT_TRUE(ApprovalRequestText::isBlank(" \t\r\n\v\f\xC2\x85\xC2\xA0\xE2\x80\xA9"));
    EXPECT_FALSE(ApprovalRequestText::isBlank(" x "));
    EXPECT_FALSE(ApprovalRequestText::isBlank("\xE2\x80\x8B"));  // zero-width space is a format character
    ApprovalRequestText a{"q", "c", std::nullopt};
    ApprovalRequestText b{"q", "c", ""};
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
    EXPECT_EQ(hashValue(a), hashValue(ApprovalRequestText{"q", "c", std::nullopt}));
}

}  // namespace
}  // namespace vazadar
