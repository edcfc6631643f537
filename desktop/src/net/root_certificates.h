#pragma once
// Trusted root certificates, parsed once and then shared, read only, by every
// client made from them. Each client gets a certificate store of its own that
// holds the shared certificates (no parsing, well under a millisecond): libcurl
// sets verification flags on the store of each TLS context, so one store
// shared between clients on several threads would be written concurrently.

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/result.h"

typedef struct x509_store_st X509_STORE;

namespace vorn::net {

struct StoreDeleter {
    void operator()(X509_STORE* store) const;
};
using CertificateStore = std::unique_ptr<X509_STORE, StoreDeleter>;

class RootCertificates {
public:
    // Holds no root: no client is built from it.
    RootCertificates() = default;
    // Every certificate of a PEM text; fails when the text holds none, or a
    // certificate that cannot be read.
    static core::Result<RootCertificates> from_pem(std::string_view pem);

    bool empty() const { return size() == 0; }
    std::size_t size() const;
    // A new store that trusts every one of the certificates, as a store that
    // libcurl loads itself would; null when it cannot be made.
    CertificateStore make_store() const;

private:
    struct Parsed;
    explicit RootCertificates(std::shared_ptr<const Parsed> parsed) : parsed_(std::move(parsed)) {}
    std::shared_ptr<const Parsed> parsed_;
};

// The roots carried in the program (net/ca_roots.h), parsed at the first
// call, from any thread, and kept for the life of the process; empty if they
// could not be parsed.
const RootCertificates& carried_root_certificates();

}  // namespace vorn::net
