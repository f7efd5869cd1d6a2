// vazadar-mcp through the real vazadar-services and the shipped domain core.
#include <gtest/gtest.h>

#include "tests/vazadar-mcp/MCPProcess.hpp"
#include "tests/vazadar-mcp/ServicesInstall.hpp"
#include "vazadar-mcp/ToolCatalogue.hpp"

namespace vazadar::mcp {
namespace {

using testing::MCPProcess;

TEST(MCPEndToEnd, TheCoreAnswersWithTheLocalCatalogue) {
    testing::ServicesInstall install;
    ASSERT_TRUE(install.start()) << install.log();
    for (const auto& [module, handshake] : std::vector<std::pair<std::string, std::string>>{
             {"shared-memory", "memory"}, {"crosstalk", "crosstalk"}, {"spawn", "spawn"}}) {
        auto id = install.issueRegistration({handshake});
        ASSERT_TRUE(id) << install.log();
        MCPProcess program(install.home(), {"--module", module, "--registration", *id}, install.mcp());
        program.writeLine(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
        auto initialized = program.readLine();
        ASSERT_TRUE(initialized);
        auto decoded = JSONValue::decode(*initialized);
        ASSERT_TRUE(decoded) << *initialized;
        EXPECT_EQ(*decoded->member("result")->member("protocolVersion")->stringValue(), "2025-06-18") << *initialized;
        EXPECT_EQ(*decoded->member("result")->member("serverInfo")->member("name")->stringValue(), "vazadar-" + module);
        program.writeLine(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
        auto listed = program.readLine();
        ASSERT_TRUE(listed);
        auto tools = JSONValue::decode(*listed);
        ASSERT_TRUE(tools) << *listed;
        EXPECT_EQ(*tools->member("result")->member("tools"), *JSONValue::decode(toolCatalogue(module))) << module;
        // The core answers tool calls: an unknown tool is its error, not vazadar-mcp's.
        program.writeLine(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"no_such_tool","arguments":{}}})");
        auto called = program.readLine();
        ASSERT_TRUE(called);
        EXPECT_EQ(called->find("-32050"), std::string::npos) << *called;
        EXPECT_NE(called->find(R"("id":3)"), std::string::npos) << *called;
        program.closeInput();
        EXPECT_EQ(program.exitStatus(), 0);
        EXPECT_EQ(program.standardError(), "");
    }
    // A registration the core did not issue for this module is refused by the helper.
    auto memoryOnly = install.issueRegistration({"memory"});
    ASSERT_TRUE(memoryOnly);
    MCPProcess refused(install.home(), {"--module", "crosstalk", "--registration", *memoryOnly}, install.mcp());
    refused.writeLine(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
    EXPECT_NE(refused.readLine()->find(R"("code":-32051)"), std::string::npos);
    refused.closeInput();
    EXPECT_EQ(refused.exitStatus(), 0);
    EXPECT_EQ(refused.standardError(), "vazadar-mcp: registration refused (UNAUTHORIZED)\n");
}

}  // namespace
}  // namespace vazadar::mcp
