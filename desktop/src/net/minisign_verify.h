#pragma once
// The minisign signature check of a downloaded package.

#include <string>
#include <string_view>

#include "core/result.h"
#include "net/minisign_format.h"

namespace vorn::net {

// Checks that `signature` was made by `key` over `data` (its BLAKE2b-512
// digest for a prehashed signature) and that the global signature covers
// the signature and the trusted comment. Answers the trusted comment, or an
// English description of the first mismatch.
core::Result<std::string> verify_minisign(std::string_view data, const MinisignSignature& signature,
                                          const MinisignPublicKey& key);

}  // namespace vorn::net
