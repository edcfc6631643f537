#pragma once
// What a probe's client is made from.

#include "net/probe_proxy.h"
#include "net/root_certificates.h"

namespace vorn::net {

struct ProbeClientConfig {
    // The trusted root certificates, already parsed; the only ones consulted,
    // for the server and for a proxy that speaks TLS.
    RootCertificates roots;
    // Where the proxy settings are read.
    Environment environment;
};

}  // namespace vorn::net
