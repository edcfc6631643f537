#pragma once
// The root certificates the probe trusts, carried in the program: the public
// set of Debian's ca-certificates package (its own files under
// /usr/share/ca-certificates/mozilla, not the machine's /etc/ssl/certs) and
// the PEM file of the build option VORN_EXTRA_ROOTS (test builds only),
// embedded at build time by desktop/tools/ca_roots.

#include <cstddef>
#include <string_view>

namespace vorn::net {

// Every carried root, PEM, one after the other.
std::string_view carried_roots_pem();
// How many certificates that holds, and how many of them came from
// VORN_EXTRA_ROOTS.
std::size_t carried_root_count();
std::size_t extra_root_count();

}  // namespace vorn::net
