#pragma once
// The minisign file formats, as base64 texts of the whole files: the public
// key file (an untrusted comment line, then the key line) and the signature
// file (untrusted comment, signature line, trusted comment, global
// signature line).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vorn::net {

using MinisignKeyId = std::array<unsigned char, 8>;  // least significant byte first

struct MinisignPublicKey {
    MinisignKeyId key_id{};
    std::array<unsigned char, 32> key{};  // Ed25519
};

struct MinisignSignature {
    // "ED": the signature covers the BLAKE2b-512 digest of the data;
    // "Ed" (legacy): the data itself.
    bool prehashed = true;
    MinisignKeyId key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<unsigned char, 64> global_signature{};  // over signature + trusted comment
};

// Reads the base64 text (standard alphabet, with padding where the length
// needs it) of a public key file: the first line an untrusted comment, the
// second the base64 of "Ed", the key identifier and the Ed25519 key.
core::Result<MinisignPublicKey> read_minisign_public_key(std::string_view base64_file);

// Reads the base64 text of a signature file. Fails with an English
// description of what is malformed.
core::Result<MinisignSignature> read_minisign_signature(std::string_view base64_file);

// The key identifier as minisign prints it: the number in upper-case
// hexadecimal, most significant digit first, without leading zeros.
std::string minisign_key_id_text(const MinisignKeyId& key_id);

}  // namespace vorn::net
