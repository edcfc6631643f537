/*
 * Checks a minisign signature against a public key and returns the trusted comment on success. A
 * prehashed signature is checked over the BLAKE2b-512 digest, which MinisignHasher builds from
 * pieces fed in order, so that large data can be hashed in parts. A legacy signature is checked
 * over the data itself. verify_signed checks the key identifier first, then the signature, then
 * the global signature over the signature and the trusted comment.
 */
#include "net/minisign_verify.h"

namespace vorn::net {

namespace {

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The key, then the signature over `signed_bytes` (the data, or its digest
// for a prehashed signature), then the global signature.
core::Result<std::string> verify_signed(std::string_view signed_bytes, const MinisignSignature& signature,
                                        const MinisignPublicKey& key) {
    // sodium_init answers -1 only on failure; 0 and 1 (already started) both go on.
    if (sodium_init() < 0) return core::fail("the signature cannot be checked: libsodium could not start");
    if (core::Status same_key = check_minisign_key_id(signature, key); !same_key) return core::fail(same_key.error());
    if (crypto_sign_verify_detached(signature.signature.data(), bytes(signed_bytes), signed_bytes.size(),
                                    key.key.data()) != 0) {
        return core::fail("the package signature is not valid for the update public key");
    }
    // The global message is the 64 signature bytes followed by the trusted comment's text.
    std::string global(signature.signature.begin(), signature.signature.end());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(), bytes(global), global.size(),
                                    key.key.data()) != 0) {
        return core::fail("the signature's trusted comment is not signed by the update public key");
    }
    return signature.trusted_comment;
}

std::string_view digest_bytes(const MinisignDigest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace

core::Status check_minisign_key_id(const MinisignSignature& signature, const MinisignPublicKey& key) {
    if (signature.key_id == key.key_id) return core::ok();
    return core::fail("the package was signed with another key (key ID " + minisign_key_id_text(signature.key_id) +
                      ", expected " + minisign_key_id_text(key.key_id) + ")");
}

MinisignHasher::MinisignHasher() {
    // Picks the processor's fastest BLAKE2b; a failed start is reported by
    // the check that follows.
    static const int ready = sodium_init();
    (void)ready;
    // No key and the 64-byte maximum output make an unkeyed BLAKE2b-512, the digest that prehashed
    // signatures cover.
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// Pieces may be of any size; only their order affects the digest.
void MinisignHasher::update(std::string_view piece) { crypto_generichash_update(&state_, bytes(piece), piece.size()); }

MinisignDigest MinisignHasher::finish() {
    MinisignDigest digest{};
    crypto_generichash_final(&state_, digest.data(), digest.size());
    return digest;
}

core::Result<std::string> verify_minisign(std::string_view data, const MinisignSignature& signature,
                                          const MinisignPublicKey& key) {
    if (!signature.prehashed) return verify_signed(data, signature, key);
    MinisignHasher hasher;
    // Here the data is hashed in one piece; callers with data in parts use MinisignHasher and
    // verify_minisign_digest instead.
    hasher.update(data);
    return verify_minisign_digest(hasher.finish(), signature, key);
}

core::Result<std::string> verify_minisign_digest(const MinisignDigest& digest, const MinisignSignature& signature,
                                                 const MinisignPublicKey& key) {
    // A digest cannot check a legacy signature, which covers the data itself, so it is refused
    // with the message for an invalid signature.
    if (!signature.prehashed) return core::fail("the package signature is not valid for the update public key");
    return verify_signed(digest_bytes(digest), signature, key);
}

}  // namespace vorn::net
