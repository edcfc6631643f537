/*
 * Builds a throw-away certificate authority in memory with OpenSSL. The constructor generates a
 * P-256 key and a self-signed CA certificate valid from one hour ago to 48 hours ahead, and keeps
 * its PEM. issue() generates a fresh key on each call and builds a leaf certificate named after
 * the first host. It adds CA:FALSE, serverAuth and subjectAltName extensions and signs the leaf
 * with the CA key. Every OpenSSL failure goes through check() and becomes a runtime_error.
 */
#include "support/test_pki.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace vorn::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

Key new_key() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EC key");
    return key;
}

std::string to_pem(X509* cert) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "certificate PEM");
    char* data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the string
    // before the BIO is freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string to_pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // A null cipher and password write the private key unencrypted.
    check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Extensions such as subjectKeyIdentifier "hash" and authorityKeyIdentifier "keyid:always"
    // read the subject and issuer certificates from this context; for the CA both are the same
    // certificate.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    const int added = X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "extension");
}

// An unsigned certificate for `subject_key`, issued by `issuer` (by itself
// when null).
Cert make_certificate(const std::string& common_name, EVP_PKEY* subject_key, X509* issuer,
                      std::chrono::seconds not_before, std::chrono::seconds not_after) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // Version value 2 means X.509 v3, the version that carries extensions.
    check(X509_set_version(cert.get(), 2) == 1, "version");
    BIGNUM* serial = BN_new();
    // A random number below 2^63, so the serial is never negative and fits in a signed 64-bit
    // value.
    check(serial && BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
    check(BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get())) != nullptr, "serial");
    BN_free(serial);
    // Offsets are seconds from now, e.g. -3600 makes the certificate valid from one hour ago.
    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), static_cast<long>(not_before.count())) != nullptr, "validity");
    check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(not_after.count())) != nullptr, "validity");
    X509_NAME* name = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1,
          "subject");
    // With no issuer, the subject name is reused as the issuer name, which makes the certificate
    // self-issued.
    check(X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name) == 1, "issuer");
    check(X509_set_pubkey(cert.get(), subject_key) == 1, "public key");
    return cert;
}

void sign(X509* cert, EVP_PKEY* key) { check(X509_sign(cert, key, EVP_sha256()) > 0, "signature"); }

}  // namespace

struct TestPki::Keys {
    Key ca_key;
    Cert ca_cert;
};

TestPki::TestPki(const std::string& name) : keys_(std::make_unique<Keys>()) {
    keys_->ca_key = new_key();
    keys_->ca_cert = make_certificate(name, keys_->ca_key.get(), nullptr, -std::chrono::hours(1),
                                      std::chrono::hours(48));
    X509* ca = keys_->ca_cert.get();
    add_extension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    // This identifier is what each leaf's authorityKeyIdentifier copies through "keyid:always" in
    // issue().
    add_extension(ca, ca, NID_subject_key_identifier, "hash");
    sign(ca, keys_->ca_key.get());
    ca_pem_ = to_pem(ca);
}

TestPki::~TestPki() = default;

IssuedCertificate TestPki::issue(const IssueOptions& options) const {
    Key key = new_key();
    X509* ca = keys_->ca_cert.get();
    // With no hosts, the common name falls back to "server" and no subjectAltName is added.
    Cert cert = make_certificate(options.hosts.empty() ? "server" : options.hosts.front(), key.get(), ca,
                                 options.not_before, options.not_after);
    std::string alt_names;
    for (const std::string& host : options.hosts) {
        if (!alt_names.empty()) alt_names += ",";
        const bool address = host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos;
        alt_names += (address ? "IP:" : "DNS:") + host;
    }
    add_extension(cert.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), ca, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), ca, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), ca, NID_authority_key_identifier, "keyid:always");
    if (!alt_names.empty()) add_extension(cert.get(), ca, NID_subject_alt_name, alt_names);
    // Signing comes after every extension is added, because the signature covers them.
    sign(cert.get(), keys_->ca_key.get());
    // The leaf's key is returned as unencrypted PEM next to its certificate; the CA key stays
    // inside Keys.
    return {to_pem(cert.get()), to_pem(key.get())};
}

}  // namespace vorn::test
