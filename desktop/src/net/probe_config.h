#pragma once
// What a probe's client is made from.

#include <string_view>

#include "net/probe_proxy.h"

namespace vorn::net {

struct ProbeClientConfig {
    // The trusted root certificates, PEM; the only ones consulted. The text
    // must outlive every client made from this configuration.
    std::string_view roots_pem;
    // Where the proxy settings are read.
    Environment environment;
};

}  // namespace vorn::net
