#include "net/root_certificates.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <climits>
#include <vector>

#include "net/ca_roots.h"

namespace vorn::net {

struct RootCertificates::Parsed {
    std::vector<X509*> certificates;

    Parsed() = default;
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed() {
        for (X509* certificate : certificates) X509_free(certificate);
    }
};

namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// The reading stopped where no further certificate begins: the end of the
// text (or text outside any certificate), not a damaged certificate.
bool ended_cleanly() {
    const unsigned long error = ERR_peek_last_error();
    return ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE;
}

}  // namespace

void StoreDeleter::operator()(X509_STORE* store) const { X509_STORE_free(store); }

core::Result<RootCertificates> RootCertificates::from_pem(std::string_view pem) {
    static constexpr std::string_view UNREADABLE = "certificats racines illisibles";
    if (pem.empty() || pem.size() > static_cast<std::size_t>(INT_MAX)) return core::fail(UNREADABLE);
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return core::fail(UNREADABLE);
    auto parsed = std::make_shared<Parsed>();
    ERR_clear_error();
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        parsed->certificates.push_back(certificate);
    }
    const bool whole = !parsed->certificates.empty() && ended_cleanly();
    // The error queue is this thread's: what the reading left there must not
    // stand for a later TLS failure.
    ERR_clear_error();
    if (!whole) return core::fail(UNREADABLE);
    return RootCertificates(std::move(parsed));
}

std::size_t RootCertificates::size() const { return parsed_ ? parsed_->certificates.size() : 0; }

CertificateStore RootCertificates::make_store() const {
    if (empty()) return nullptr;
    CertificateStore store(X509_STORE_new());
    if (!store) return nullptr;
    for (X509* certificate : parsed_->certificates) {
        if (X509_STORE_add_cert(store.get(), certificate) != 1) return nullptr;  // shares it (a reference)
    }
    // The flags libcurl gives a store it loads itself: issuers from the
    // trusted roots first, and each root a trust anchor.
    if (X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN) != 1) return nullptr;
    return store;
}

const RootCertificates& carried_root_certificates() {
    static const RootCertificates carried = [] {
        auto parsed = RootCertificates::from_pem(carried_roots_pem());
        return parsed ? std::move(*parsed) : RootCertificates();
    }();
    return carried;
}

}  // namespace vorn::net
