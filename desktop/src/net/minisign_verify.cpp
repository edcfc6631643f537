#include "net/minisign_verify.h"

#include <array>

#include <sodium.h>

namespace vorn::net {

namespace {

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

core::Result<std::string> verify_minisign(std::string_view data, const MinisignSignature& signature,
                                          const MinisignPublicKey& key) {
    if (sodium_init() < 0) return core::fail("the signature cannot be checked: libsodium could not start");
    if (signature.key_id != key.key_id) {
        return core::fail("the package was signed with another key (key ID " + minisign_key_id_text(signature.key_id) +
                          ", expected " + minisign_key_id_text(key.key_id) + ")");
    }
    int checked = -1;
    if (signature.prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), bytes(data), data.size(), nullptr, 0);
        checked = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data());
    } else {
        checked = crypto_sign_verify_detached(signature.signature.data(), bytes(data), data.size(), key.key.data());
    }
    if (checked != 0) return core::fail("the package signature is not valid for the update public key");

    std::string global(signature.signature.begin(), signature.signature.end());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(), bytes(global), global.size(),
                                    key.key.data()) != 0) {
        return core::fail("the signature's trusted comment is not signed by the update public key");
    }
    return signature.trusted_comment;
}

}  // namespace vorn::net
