// The trusted roots parsed once: every certificate of the text or none at
// all, and a store of them for each client.

#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include <string>

#include "net/ca_roots.h"
#include "net/root_certificates.h"
#include "support/test_pki.h"

namespace vorn::net {
namespace {

// Checks that RootCertificates::from_pem accepts a PEM text only when every certificate in it
// parses, refuses the whole text otherwise, and that make_store builds a separate OpenSSL
// X509_STORE holding each parsed root. certificates_in walks the store's object list and counts
// only entries of type X509_LU_X509, so other kinds of stored objects do not add to the count. The
// carried roots from carried_root_certificates are checked the same way against
// carried_root_count.
std::size_t certificates_in(X509_STORE* store) {
    std::size_t count = 0;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509) ++count;
    }
    return count;
}

TEST(RootCertificates, HoldEveryCertificateOfTheTextOrRefuseIt) {
    test::TestPki first("Première CA");
    test::TestPki second("Seconde CA");
    const std::string one = first.ca_pem();
    const std::string two = second.ca_pem();
    std::string damaged = two;
    // Putting a non-base64 character in the middle of the encoded body keeps both PEM markers but
    // breaks the certificate, so a text holding it must be refused even when a good certificate
    // comes first.
    damaged[damaged.size() / 2] = '*';
    struct Case {
        const char* name;
        std::string pem;
        std::size_t certificates;  // 0: refused
    };
    const Case cases[] = {
        {"one certificate", one, 1},
        {"two, with text around them", "Première\n" + one + "\nSeconde\n" + two + "\n", 2},
        {"an empty text", "", 0},
        {"text without a certificate", "pas de certificat\n", 0},
        {"a certificate cut short after a good one", one + two.substr(0, two.size() / 2), 0},
        {"a damaged certificate after a good one", one + damaged, 0},
        {"a private key, not a certificate", first.issue().key_pem, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto roots = RootCertificates::from_pem(c.pem);
        // An ok result matches exactly a nonzero expected count: a text with any bad certificate
        // yields no roots at all, never the good part alone.
        EXPECT_EQ(roots.ok(), c.certificates > 0);
        if (!roots) continue;
        EXPECT_EQ(roots->size(), c.certificates);
        // Each store is a new one, with every certificate.
        const CertificateStore store = roots->make_store();
        const CertificateStore other = roots->make_store();
        ASSERT_TRUE(store && other);
        // Different pointers show that each make_store call allocates its own store rather than
        // handing out a shared one.
        EXPECT_NE(store.get(), other.get());
        EXPECT_EQ(certificates_in(store.get()), c.certificates);
    }
    // A default-constructed set is empty and gives a null store rather than an empty one.
    EXPECT_TRUE(RootCertificates().empty());
    EXPECT_EQ(RootCertificates().make_store(), nullptr);
}

TEST(RootCertificates, TheCarriedRootsAreParsedWhole) {
    const RootCertificates& carried = carried_root_certificates();
    EXPECT_EQ(carried.size(), carried_root_count());
    const CertificateStore store = carried.make_store();
    ASSERT_TRUE(store);
    EXPECT_EQ(certificates_in(store.get()), carried_root_count());
}

}  // namespace
}  // namespace vorn::net
