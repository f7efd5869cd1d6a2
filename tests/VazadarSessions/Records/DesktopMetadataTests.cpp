#include <gtest/gtest.h>

#include <sys/stat.h>

#include "VazadarSessions/Records/DesktopSessionMeta.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

TEST(DesktopSessionMetaTest, Decoding) {
    auto meta = DesktopSessionMeta::decode(R"({"cliSessionId":"","title":"T","sshConfig":{"sshHost":"devbox"},
        "priorCliSessionIds":["a","",5,"b"],
        "rewindEdges":[{"parent":"p","child":"c"},{"parent":"p"},{"parent":"","child":"c"},"x"],
        "isArchived":"true","other":1})", "local_1");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->fileID, "local_1");
    EXPECT_FALSE(meta->cliSessionID);
    EXPECT_EQ(meta->title, "T");
    EXPECT_EQ(meta->sshHost, "devbox");
    EXPECT_EQ(meta->priorCLISessionIDs, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(meta->rewindEdges.size(), 1u);
    EXPECT_EQ(meta->rewindEdges[0], (DesktopSessionMeta::RewindEdge{"p", "c"}));
    EXPECT_FALSE(meta->isArchived);
    EXPECT_FALSE(meta->sourceURL);

    EXPECT_FALSE(DesktopSessionMeta::decode(R"({"sshConfig":"devbox"})", "x")->sshHost);
    EXPECT_TRUE(DesktopSessionMeta::decode(R"({"isArchived":true})", "x")->isArchived);
    EXPECT_FALSE(DesktopSessionMeta::decode("[1]", "x"));
    EXPECT_FALSE(DesktopSessionMeta::decode("nope", "x"));
    EXPECT_FALSE(DesktopSessionMeta::decode(std::string(65, '[') + std::string(65, ']'), "x"));
}

TEST(DesktopSessionMetaTest, SupersedesAndIDs) {
    DesktopSessionMeta m;
    m.cliSessionID = "c2";
    m.priorCLISessionIDs = {"c1"};
    EXPECT_TRUE(m.supersedes("c1"));
    EXPECT_FALSE(m.supersedes("c2"));
    DesktopSessionMeta edges;
    edges.rewindEdges = {{"c1", "c2"}, {"c3", "c3"}};
    EXPECT_TRUE(edges.supersedes("c1"));
    EXPECT_FALSE(edges.supersedes("c3"));
    EXPECT_FALSE(edges.supersedes("c2"));
    DesktopSessionMeta noCurrent;
    noCurrent.priorCLISessionIDs = {"c1"};
    EXPECT_FALSE(noCurrent.supersedes("c1"));
    m.rewindEdges = {{"r1", "r2"}};
    EXPECT_EQ(m.allSessionIDs(), (std::set<std::string>{"c1", "c2", "r1", "r2"}));
}

TEST(DesktopSessionMetaTest, LocalIdentifiersAndContinueURL) {
    EXPECT_TRUE(isDesktopLocalSessionID("local_abc-123"));
    EXPECT_TRUE(isDesktopLocalSessionID("local_" + std::string(64, 'a')));
    EXPECT_FALSE(isDesktopLocalSessionID("local_" + std::string(65, 'a')));
    EXPECT_FALSE(isDesktopLocalSessionID("local_"));
    EXPECT_FALSE(isDesktopLocalSessionID("local_abc_123"));
    EXPECT_FALSE(isDesktopLocalSessionID("local_caf\xC3\xA9"));
    EXPECT_EQ(desktopContinueURL(std::string("local_abc")), "claude://code/continue?session=local_abc");
    EXPECT_FALSE(desktopContinueURL(std::string("8b1f0c1e-cli-session")));
    EXPECT_FALSE(desktopContinueURL(std::nullopt));
}

TEST(DesktopMetadataReaderTest, WalksTwoLevelsAndCaches) {
    TempFolder temp;
    fs::create_directories(temp.path() / "org" / "user");
    fs::create_directories(temp.path() / "org" / "user" / "deeper");
    writeFile(temp.path() / "org" / "user" / "local_a.json", R"({"cliSessionId":"c1","title":"A"})");
    writeFile(temp.path() / "org" / "user" / "local_bad.json", "[]");
    writeFile(temp.path() / "org" / "user" / "other.json", R"({"title":"no"})");
    writeFile(temp.path() / "local_root.json", R"({"title":"no"})");
    writeFile(temp.path() / "org" / "local_mid.json", R"({"title":"no"})");
    writeFile(temp.path() / "org" / "user" / "deeper" / "local_deep.json", R"({"title":"no"})");
    ASSERT_EQ(::mkfifo((temp.path() / "org" / "user" / "local_fifo.json").c_str(), 0600), 0);

    DesktopMetadataReader reader(temp.path());
    auto all = reader.readAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].fileID, "local_a");
    EXPECT_EQ(all[0].title, "A");
    EXPECT_EQ(all[0].sourceURL, temp.path() / "org" / "user" / "local_a.json");
    EXPECT_EQ(reader.fileReads(), 2u);
    EXPECT_EQ(reader.cache().size(), 2u);  // the malformed file is cached as giving nothing

    EXPECT_EQ(reader.readAll(), all);
    EXPECT_EQ(reader.fileReads(), 2u);

    fs::remove(temp.path() / "org" / "user" / "local_bad.json");
    reader.readAll();
    EXPECT_EQ(reader.cache().size(), 1u);

    DesktopMetadataReader missing(temp.path() / "nope");
    EXPECT_TRUE(missing.readAll().empty());
}

TEST(DesktopMetadataReaderTest, SizeLimit) {
    TempFolder temp;
    std::string body = R"({"title":"T"})";
    auto exact = temp.path() / "local_exact.json";
    writeFile(exact, body + std::string(DesktopMetadataReader::maxFileBytes - body.size(), ' '));
    auto over = temp.path() / "local_over.json";
    writeFile(over, body + std::string(DesktopMetadataReader::maxFileBytes - body.size() + 1, ' '));
    DesktopMetadataReader reader(temp.path());
    ASSERT_TRUE(reader.read(exact));
    EXPECT_EQ(reader.read(exact)->title, "T");
    EXPECT_FALSE(reader.read(over));
    EXPECT_FALSE(reader.cache().contains(over));
    EXPECT_FALSE(reader.read(temp.path()));  // a folder
}

}  // namespace
}  // namespace vazadar
