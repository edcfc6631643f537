#pragma once
// The minisign signature check of a downloaded package.

#include <array>
#include <string>
#include <string_view>

#include <sodium.h>

#include "core/result.h"
#include "net/minisign_format.h"

namespace vorn::net {

// The BLAKE2b-512 digest that a prehashed signature covers.
using MinisignDigest = std::array<unsigned char, crypto_generichash_BYTES_MAX>;

// Digests data handed over piece by piece, as it arrives.
class MinisignHasher {
public:
    MinisignHasher();
    void update(std::string_view piece);
    MinisignDigest finish();

private:
    crypto_generichash_state state_{};
};

// Fails unless `signature` names the key identifier of `key`: a signature
// made with another key is refused before anything it covers is read.
core::Status check_minisign_key_id(const MinisignSignature& signature, const MinisignPublicKey& key);

// Checks that `signature` was made by `key` over `data` (its BLAKE2b-512
// digest for a prehashed signature) and that the global signature covers
// the signature and the trusted comment. Answers the trusted comment, or an
// English description of the first mismatch.
core::Result<std::string> verify_minisign(std::string_view data, const MinisignSignature& signature,
                                          const MinisignPublicKey& key);

// The same check of a prehashed signature from the data's digest.
core::Result<std::string> verify_minisign_digest(const MinisignDigest& digest, const MinisignSignature& signature,
                                                 const MinisignPublicKey& key);

}  // namespace vorn::net
