// The phone pad's TLS identity, checked against the openssl program as an outside peer.
#include "VazadarPhonePad/Trust/PadIdentity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VazadarPhonePad/Trust/PadLegacyStore.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::permissionsOf;
using testing::readFile;
using testing::writeFile;

const std::vector<std::string> identityFiles{"identity.crt", "identity.key", "identity.p12", "identity.password"};

// Runs a shell line with the openssl program; the arguments are $1, $2, ...
ProcessOutput shell(const std::string& line, std::vector<std::string> arguments = {}) {
    ProcessRunRequest request;
    request.executable = "/bin/sh";
    request.arguments = {"-c", line, "sh"};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    auto output = ProcessRunner::runBlocking(request);
    EXPECT_TRUE(output.has_value()) << line;
    return output.value_or(ProcessOutput{-1, "", "", false});
}

// What the openssl program says the certificate's DER fingerprint is.
std::string opensslFingerprint(const fs::path& certificate) {
    auto output = shell("/usr/bin/openssl x509 -in \"$1\" -outform DER | sha256sum", {certificate.string()});
    EXPECT_EQ(output.status, 0) << output.stderr;
    return output.stdout.substr(0, 64);
}

// Each entry's bytes; a link is recorded as where it points.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string() : readFile(entry.path());
    return files;
}

class PadIdentityTest : public ::testing::Test {
protected:
    testing::TempFolder temp{"vz-identity"};
    fs::path folder = temp / "PhonePad";
};

TEST_F(PadIdentityTest, AnEmptyFolderGetsAllFourOwnerOnlyFiles) {
    auto identity = PadIdentity::loadOrCreate(folder);
    ASSERT_TRUE(identity) << identity.error().message;
    EXPECT_EQ(permissionsOf(folder), 0700u);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : contentsOf(folder)) {
        names.push_back(name);
        EXPECT_EQ(permissionsOf(folder / name), 0600u) << name;
    }
    EXPECT_EQ(names, identityFiles);

    const std::string password = readFile(folder / "identity.password");
    EXPECT_EQ(password.size(), 44u);
    const auto raw = base64Decode(password);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), 32u);

    const std::string& fingerprint = (*identity)->fingerprint();
    EXPECT_EQ(fingerprint.size(), 64u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(fingerprint, sha256Hex((*identity)->certificateDER()));
    EXPECT_EQ(fingerprint, opensslFingerprint(folder / "identity.crt"));

    // The files are what the openssl program reads: the certificate verifies as its own
    // authority, the key belongs to it, and the bundle opens with the password file.
    auto subject = shell("/usr/bin/openssl x509 -in \"$1\" -noout -subject", {(folder / "identity.crt").string()});
    EXPECT_EQ(subject.stdout, "subject=CN = Vazadar Phone Pad\n");
    auto verified = shell("/usr/bin/openssl verify -CAfile \"$1\" \"$1\"", {(folder / "identity.crt").string()});
    EXPECT_EQ(verified.status, 0) << verified.combinedText();
    auto modulus = shell(
        "a=$(/usr/bin/openssl rsa -in \"$1\" -noout -modulus) && b=$(/usr/bin/openssl x509 -in \"$2\" -noout -modulus) "
        "&& [ \"$a\" = \"$b\" ]",
        {(folder / "identity.key").string(), (folder / "identity.crt").string()});
    EXPECT_EQ(modulus.status, 0) << modulus.combinedText();
    auto bundle = shell("/usr/bin/openssl pkcs12 -in \"$1\" -passin \"file:$2\" -nokeys -clcerts | "
                        "/usr/bin/openssl x509 -outform DER | sha256sum",
                        {(folder / "identity.p12").string(), (folder / "identity.password").string()});
    EXPECT_EQ(bundle.stdout.substr(0, 64), fingerprint) << bundle.stderr;
    auto days = shell("/usr/bin/openssl x509 -in \"$1\" -noout -checkend 315360000 && echo valid longer; "
                      "/usr/bin/openssl x509 -in \"$1\" -noout -checkend 315187200 >/dev/null && echo valid",
                      {(folder / "identity.crt").string()});
    EXPECT_EQ(days.stdout.find("valid longer"), std::string::npos);
    EXPECT_NE(days.stdout.find("valid"), std::string::npos);
}

TEST_F(PadIdentityTest, ASecondLoadKeepsTheSameIdentityAndFiles) {
    auto first = PadIdentity::loadOrCreate(folder);
    ASSERT_TRUE(first);
    const auto before = contentsOf(folder);
    fs::permissions(folder, fs::perms(0755));
    auto second = PadIdentity::loadOrCreate(folder);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ((*second)->fingerprint(), (*first)->fingerprint());
    EXPECT_EQ((*second)->certificateDER(), (*first)->certificateDER());
    EXPECT_EQ(contentsOf(folder), before);
    EXPECT_EQ(permissionsOf(folder), 0700u);
}

TEST_F(PadIdentityTest, SignaturesVerifyWithTheCertificatesKey) {
    auto identity = PadIdentity::loadOrCreate(folder);
    ASSERT_TRUE(identity);
    const std::string message("tunnel transcript \x00\x01 bytes", 26);
    auto signature = (*identity)->sign(message);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->size(), 256u);
    writeFile(temp / "message", message);
    writeFile(temp / "signature", *signature);
    const std::string verify =
        "/usr/bin/openssl x509 -in \"$1\" -noout -pubkey > \"$2/public.pem\" && "
        "/usr/bin/openssl dgst -sha256 -verify \"$2/public.pem\" -signature \"$3\" \"$4\"";
    auto verified = shell(verify, {(folder / "identity.crt").string(), temp.string(), (temp / "signature").string(),
                                   (temp / "message").string()});
    EXPECT_EQ(verified.status, 0) << verified.combinedText();
    EXPECT_EQ(verified.stdout, "Verified OK\n");

    writeFile(temp / "message", message + "!");
    auto tampered = shell(verify, {(folder / "identity.crt").string(), temp.string(), (temp / "signature").string(),
                                   (temp / "message").string()});
    EXPECT_NE(tampered.status, 0);
}

TEST_F(PadIdentityTest, AHalfMadeOrDamagedIdentityFailsAndIsLeftAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::function<void()> damage;
    };
    const std::vector<Case> cases{
        {"only the key", {"identity.key"}, {}},
        {"only the certificate", {"identity.crt"}, {}},
        {"key and certificate", {"identity.crt", "identity.key"}, {}},
        {"a wrong password", identityFiles, [&] { writeFile(folder / "identity.password", std::string(44, 'A')); }},
        {"a damaged bundle", identityFiles, [&] { writeFile(folder / "identity.p12", "not a bundle"); }},
        {"a bundle that needs a password it lost",
         {"identity.crt", "identity.key", "identity.p12"},
         [&] { fs::remove(folder / "identity.password"); }},
        {"a linked bundle", identityFiles, [&] {
             fs::rename(folder / "identity.p12", temp / "elsewhere.p12");
             fs::create_symlink(temp / "elsewhere.p12", folder / "identity.p12");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove(temp / "elsewhere.p12");
        ASSERT_TRUE(PadIdentity::loadOrCreate(folder));
        if (c.damage) c.damage();
        for (const auto& name : identityFiles)
            if (std::find(c.present.begin(), c.present.end(), name) == c.present.end()) fs::remove(folder / name);
        const auto before = contentsOf(folder);
        auto loaded = PadIdentity::loadOrCreate(folder);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().failure, PadFailure::persistence);
        EXPECT_FALSE(loaded.error().message.empty());
        EXPECT_EQ(contentsOf(folder), before);
    }
}

TEST_F(PadIdentityTest, ABundleWithoutPasswordIsExportedAgainKeepingTheFingerprint) {
    fs::create_directories(folder);
    // An older version's files, made by the openssl program: the bundle has no password.
    auto made = shell(
        "cd \"$1\" && /usr/bin/openssl req -x509 -newkey rsa:2048 -sha256 -nodes -days 3650 -subj \"/CN=Vazadar Phone Pad\" "
        "-keyout identity.key -out identity.crt 2>/dev/null && "
        "/usr/bin/openssl pkcs12 -export -inkey identity.key -in identity.crt -out identity.p12 -passout pass: && "
        "chmod 600 identity.key identity.crt identity.p12",
        {folder.string()});
    ASSERT_EQ(made.status, 0) << made.combinedText();
    const std::string oldBundle = readFile(folder / "identity.p12");
    const std::string expected = opensslFingerprint(folder / "identity.crt");

    auto identity = PadIdentity::loadOrCreate(folder);
    ASSERT_TRUE(identity) << identity.error().message;
    EXPECT_EQ((*identity)->fingerprint(), expected);
    const std::string password = readFile(folder / "identity.password");
    EXPECT_EQ(password.size(), 44u);
    EXPECT_EQ(password.find('\n'), std::string::npos);
    EXPECT_EQ(permissionsOf(folder / "identity.password"), 0600u);
    EXPECT_NE(readFile(folder / "identity.p12"), oldBundle);
    auto opened = shell("/usr/bin/openssl pkcs12 -in \"$1\" -passin \"file:$2\" -noout",
                        {(folder / "identity.p12").string(), (folder / "identity.password").string()});
    EXPECT_EQ(opened.status, 0) << opened.combinedText();

    auto again = PadIdentity::loadOrCreate(folder);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->fingerprint(), expected);
    EXPECT_EQ(readFile(folder / "identity.password"), password);
}

TEST(PadLegacyStoreTest, NothingWasEverStoredSoThePurgeSucceeds) {
    EXPECT_TRUE(PadLegacyStore::purge(PadLegacyStore::legacyService));
}

}  // namespace
}  // namespace vazadar
