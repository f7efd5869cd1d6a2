#pragma once
// A certificate authority made at test time, and a server certificate it signs for
// 127.0.0.1, localhost and any extra names: what a stand-in TLS peer serves and what a client
// under test is given as its extra trust anchor.
#include <string>
#include <vector>

namespace vazadar::testing {

class TestCertificateAuthority {
public:
    struct Leaf {
        std::string certificatePEM;
        std::string privateKeyPEM;
    };

    TestCertificateAuthority();

    const std::string& certificatePEM() const { return certificatePEM_; }
    // A P-256 server certificate for 127.0.0.1, localhost and `dnsNames`.
    Leaf issue(const std::vector<std::string>& dnsNames = {}) const;

private:
    std::string certificatePEM_;
    std::string privateKeyPEM_;
    mutable long nextSerial_ = 2;
};

}  // namespace vazadar::testing
