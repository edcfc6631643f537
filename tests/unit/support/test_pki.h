#pragma once
// A throw-away certificate authority made in memory (OpenSSL, EC P-256), and
// server certificates it issues: for the probe's transport tests.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vorn::test {

struct IssuedCertificate {
    std::string cert_pem;
    std::string key_pem;
};

struct IssueOptions {
    // DNS names or IP addresses (subjectAltName).
    std::vector<std::string> hosts = {"127.0.0.1", "localhost"};
    // Validity relative to now.
    std::chrono::seconds not_before = -std::chrono::hours(1);
    std::chrono::seconds not_after = std::chrono::hours(24);
};

class TestPki {
public:
    explicit TestPki(const std::string& name = "VORN Test CA");
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    const std::string& ca_pem() const { return ca_pem_; }
    IssuedCertificate issue(const IssueOptions& options = {}) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys_;
    std::string ca_pem_;
};

}  // namespace vorn::test
