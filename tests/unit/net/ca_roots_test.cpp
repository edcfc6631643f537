// The roots carried in the program: the certificates of Debian's
// ca-certificates package, then those of VORN_EXTRA_ROOTS, each a CA.

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "net/ca_roots.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

// The DER bytes of every certificate of a PEM text, in order.
std::vector<std::string> certificates_of(std::string_view pem) {
    // PEM_read_bio_X509 returns null at the end of the text or at the first block it cannot read,
    // which ends the loop. Every certificate read must pass X509_check_ca with exactly 1.
    std::vector<std::string> found;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        EXPECT_EQ(X509_check_ca(cert), 1) << "not a CA certificate";
        unsigned char* der = nullptr;
        // With der set to null, i2d_X509 allocates the buffer itself. The bytes are copied into
        // the string before OPENSSL_free releases it.
        const int length = i2d_X509(cert, &der);
        found.emplace_back(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
        X509_free(cert);
    }
    BIO_free(bio);
    return found;
}

// The .crt files are sorted by path, so the expected order is fixed. A file that cannot be read
// adds no certificates, because it reads as the empty string.
std::vector<std::string> package_certificates() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla")) {
        if (entry.path().extension() == ".crt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> found;
    for (const auto& file : files) {
        for (std::string& cert : certificates_of(test::read_bytes(file).value_or(""))) found.push_back(std::move(cert));
    }
    return found;
}

TEST(CarriedRoots, ArePackageCertificatesThenTheExtraRoots) {
    const std::vector<std::string> carried = certificates_of(carried_roots_pem());
    ASSERT_EQ(carried.size(), carried_root_count());
    ASSERT_LE(extra_root_count(), carried.size());
    const std::vector<std::string> package = package_certificates();
    ASSERT_FALSE(package.empty());
    // Every carried certificate except the last extra_root_count must equal the package
    // certificates, in the same order.
    EXPECT_EQ(std::vector<std::string>(carried.begin(), carried.end() - static_cast<long>(extra_root_count())), package);

    const std::string extra_file = VORN_EXTRA_ROOTS_FILE;
    // An empty path for the extra roots means nothing follows the package certificates.
    if (extra_file.empty()) {
        EXPECT_EQ(extra_root_count(), 0u);
    } else {
        const std::vector<std::string> extra = certificates_of(test::read_bytes(extra_file).value_or(""));
        ASSERT_FALSE(extra.empty());
        // The tail of the carried list must match the extra file's certificates, in order.
        EXPECT_EQ(std::vector<std::string>(carried.end() - static_cast<long>(extra_root_count()), carried.end()), extra);
    }
}

}  // namespace
}  // namespace vorn::net
