/*
 * Parses minisign public key and signature files, each given as the base64 of the whole file, and
 * prints key identifiers. Both readers decode the outer base64 and split the result into lines.
 * They then check each line's prefix and decode the inner base64 lines into fixed-size byte
 * arrays; any wrong length, line count or prefix fails. minisign_key_id_text prints the identifier
 * from its last byte to its first.
 */
#include "net/minisign_format.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <sodium.h>

namespace vorn::net {

namespace {

constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

// The static makes sodium_init run once, at the first call; its result is not checked here.
void init_sodium() {
    // Safe to call from several threads and more than once.
    static const int ready = sodium_init();
    (void)ready;
}

// Standard base64 with its padding, nothing else in the text.
std::optional<std::string> decode_base64(std::string_view text) {
    init_sodium();
    if (text.empty()) return std::nullopt;
    // Base64 yields at most 3 bytes per 4 characters, and the extra 3 leave room for a short final
    // group; for example, 8 characters allow 6 + 3 = 9 bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    // With no ignored characters and no end pointer, a character outside the alphabet, wrong
    // padding or trailing text fails the whole decode.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// The file's lines, each without its line feed (and a carriage return
// before it); a final line feed ends the last line rather than adding one.
// Empty lines after the last line are dropped: a file published with an
// extra line feed holds nothing wrong.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // npos for a last line without a line feed, so that substr takes the rest.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

template <std::size_t N>
void copy_bytes(std::array<unsigned char, N>& to, std::string_view from) {
    // Callers pass a view of at least N bytes; each length is checked before the copy.
    std::copy_n(reinterpret_cast<const unsigned char*>(from.data()), N, to.begin());
}

}  // namespace

core::Result<MinisignPublicKey> read_minisign_public_key(std::string_view base64_file) {
    constexpr std::string_view MALFORMED = "the update public key is not a minisign public key";
    std::optional<std::string> file = decode_base64(base64_file);
    if (!file) return core::fail("the update public key is not valid base64");
    const std::vector<std::string_view> lines = lines_of(*file);
    // Exactly two lines must remain once trailing empty lines are dropped.
    if (lines.size() != 2 || !lines[0].starts_with(UNTRUSTED_PREFIX)) return core::fail(MALFORMED);
    std::optional<std::string> key_line = decode_base64(lines[1]);
    // 42 bytes: 2 for "Ed", 8 of key identifier and 32 of Ed25519 key, in the order the two copies
    // below take them.
    if (!key_line || key_line->size() != 42 || !key_line->starts_with("Ed")) return core::fail(MALFORMED);
    MinisignPublicKey key;
    copy_bytes(key.key_id, std::string_view(*key_line).substr(2, 8));
    copy_bytes(key.key, std::string_view(*key_line).substr(10, 32));
    return key;
}

core::Result<MinisignSignature> read_minisign_signature(std::string_view base64_file) {
    std::optional<std::string> file = decode_base64(base64_file);
    if (!file) {
        return core::fail(
            "the signature is not valid base64; it must be the content of the .sig file made when the package was "
            "built");
    }
    const std::vector<std::string_view> lines = lines_of(*file);
    if (lines.size() != 4) return core::fail("the signature file must have four lines");
    if (!lines[0].starts_with(UNTRUSTED_PREFIX)) {
        return core::fail("the signature file does not begin with an untrusted comment");
    }
    std::optional<std::string> signature_line = decode_base64(lines[1]);
    // 74 bytes: the 2-byte algorithm, 8 of key identifier and 64 of signature.
    if (!signature_line || signature_line->size() != 74) return core::fail("the signature line is malformed");
    MinisignSignature signature;
    const std::string_view algorithm = std::string_view(*signature_line).substr(0, 2);
    if (algorithm == "ED") {
        signature.prehashed = true;
    } else if (algorithm == "Ed") {
        signature.prehashed = false;
    } else {
        return core::fail("unsupported signature algorithm");
    }
    copy_bytes(signature.key_id, std::string_view(*signature_line).substr(2, 8));
    copy_bytes(signature.signature, std::string_view(*signature_line).substr(10, 64));
    if (!lines[2].starts_with(TRUSTED_PREFIX)) return core::fail("the signature file has no trusted comment");
    // Kept as raw text, undecoded, since the global signature covers these exact bytes.
    signature.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    std::optional<std::string> global_line = decode_base64(lines[3]);
    if (!global_line || global_line->size() != 64) return core::fail("the global signature line is malformed");
    copy_bytes(signature.global_signature, *global_line);
    return signature;
}

std::string minisign_key_id_text(const MinisignKeyId& key_id) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) {
        // Each byte gives two hex digits, high nibble first; reading the bytes from last to first
        // puts the most significant digit first.
        text += HEX[*it >> 4];
        text += HEX[*it & 0x0F];
    }
    // The tool prints the number without leading zeros.
    const std::size_t first = text.find_first_not_of('0');
    // For example, an identifier whose only non-zero byte is the first, 0x1F, gives
    // "000000000000001F", printed as "1F".
    return first == std::string::npos ? "0" : text.substr(first);
}

}  // namespace vorn::net
