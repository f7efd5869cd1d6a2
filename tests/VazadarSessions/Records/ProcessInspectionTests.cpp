#include "VazadarSessions/Records/ProcessInspection.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "tests/support/BootClock.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

std::string area(int32_t count, std::string_view rest) {
    std::string out(4, '\0');
    std::memcpy(out.data(), &count, 4);
    out.append(rest);
    return out;
}

TEST(ProcessInspectionTest, ArgumentParsing) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string area;
        std::optional<std::vector<std::string>> expected;
    };
    std::vector<Case> cases = {
        {"plain", area(2, "/bin/tool\0\0\0tool\0-v\0A=1\0\0"s), std::vector<std::string>{"tool", "-v"}},
        {"count zero", area(0, "/bin/tool\0tool\0"s), std::nullopt},
        {"count 4097", area(4097, "/bin/tool\0tool\0"s), std::nullopt},
        {"count beyond strings", area(2, "/bin/tool\0tool\0"s), std::nullopt},
        {"last string unterminated", area(2, "/bin/tool\0tool\0-v"s), std::nullopt},
        {"four bytes only", area(1, ""), std::nullopt},
        {"invalid utf8 replaced", area(1, "/x\0a\xff" "b\0"s), std::vector<std::string>{"a\xEF\xBF\xBD" "b"}},
    };
    for (const auto& c : cases) {
        auto parsed = processArguments(c.area);
        if (!c.expected) {
            EXPECT_FALSE(parsed) << c.name;
            continue;
        }
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->arguments, *c.expected) << c.name;
    }
    auto parsed = processArguments(area(2, "/bin/tool\0\0\0tool\0-v\0A=1\0\0"s));
    EXPECT_EQ(parsed->endOffset, 4u + 12u + 8u);
}

TEST(ProcessInspectionTest, EnvironmentLookup) {
    using namespace std::string_literals;
    std::string dup = area(1, "/x\0prog\0A=1\0A=2\0B=3\0\0"s);
    auto a = processEnvironmentValue("A", dup);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->arguments, std::vector<std::string>{"prog"});
    EXPECT_FALSE(a->value);
    EXPECT_EQ(processEnvironmentValue("B", dup)->value, "3");
    EXPECT_FALSE(processEnvironmentValue("C", dup)->value);

    std::string single = area(1, "/x\0prog\0A=1\0AB=2\0\0"s);
    EXPECT_EQ(processEnvironmentValue("A", single)->value, "1");
    EXPECT_FALSE(processEnvironmentValue("A=B", single));
    EXPECT_FALSE(processEnvironmentValue("", single));
    EXPECT_FALSE(processEnvironmentValue("A\0"s, single));

    // The walk ends at the first empty string.
    std::string gap = area(1, "/x\0prog\0A=1\0\0Z=9\0\0"s);
    auto z = processEnvironmentValue("Z", gap);
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->value);
    // An empty value is a value.
    EXPECT_EQ(processEnvironmentValue("E", area(1, "/x\0p\0E=\0\0"s))->value, "");
    // Bad argument area: nothing at all.
    EXPECT_FALSE(processEnvironmentValue("A", area(5, "/x\0p\0A=1\0\0"s)));
}

TEST(ProcessInspectionTest, RealProcesses) {
    EXPECT_FALSE(processStartDate(0));
    EXPECT_FALSE(parentProcessID(1));
    EXPECT_FALSE(processArgumentsData(1));
    EXPECT_FALSE(processArgumentsData(0));

    auto self = processStartDate(::getpid());
    ASSERT_TRUE(self);
    EXPECT_LE(self->timeIntervalSince1970(), testing::bootClockNow() + testing::bootClockSlack);
    EXPECT_EQ(parentProcessID(::getpid()), ::getppid());

    // The loop keeps the child alive until it is killed.
    const std::vector<std::string> args = {"sh", "-c", "while :; do sleep 1; done", "zero", "two words"};
    testing::ChildProcess child("/bin/sh", args, {"LS_LANGUAGE_SERVER_CSRF=tok en", "HOME=/nowhere"});
    const int32_t pid = child.pid();
    ASSERT_GT(pid, 0);

    // The shell has exec'd once its arguments read as ours.
    std::optional<ProcessEnvironmentLookup> lookup;
    testing::waitFor([&] {
        if (auto data = processArgumentsData(pid)) lookup = processEnvironmentValue("LS_LANGUAGE_SERVER_CSRF", *data);
        return lookup && lookup->arguments == args;
    });
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->arguments, args);
    EXPECT_EQ(lookup->value, "tok en");
    EXPECT_EQ(parentProcessID(pid), ::getpid());
    auto childStart = processStartDate(pid);
    ASSERT_TRUE(childStart);
    EXPECT_GE(*childStart, *self);

    child.kill();
    EXPECT_FALSE(processStartDate(pid));
    EXPECT_FALSE(parentProcessID(pid));
    EXPECT_FALSE(processArgumentsData(pid));
}

}  // namespace
}  // namespace vazadar
