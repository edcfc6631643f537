// The minisign check against key pairs and signatures made by Debian's
// minisign tool.

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "net/minisign_format.h"
#include "net/minisign_verify.h"
#include "support/minisign_tool.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

using test::base64;

// The output buffer is as long as the input, which is enough, since decoded text is shorter. The
// original variant needs padding. The string is then cut to the decoded length.
std::string unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                                nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    out.resize(length);
    return out;
}

// Replaces the first occurrence of `from` in the decoded file.
std::string edit_file(const std::string& base64_file, const std::string& from, const std::string& to) {
    std::string file = unbase64(base64_file);
    const std::size_t at = file.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) file.replace(at, from.size(), to);
    // The edit is encoded again, so the result can go wherever the tests pass base64 texts.
    return base64(file);
}

// Each test gets a fresh scratch directory, two key pairs made by the tool in it, and the package
// written to setup.exe. dir is declared before the keys and package_file, so it is built first and
// its path is ready for them.
class MinisignTest : public ::testing::Test {
protected:
    void SetUp() override {
        // sodium_init returns 0 on the first initialisation, 1 if already initialised, and -1 on
        // failure.
        ASSERT_GE(sodium_init(), 0);
        test::write_bytes(package_file, package);
    }

    // The check as the installation runs it, from the base64 texts.
    core::Result<std::string> check(const std::string& data, const std::string& signature, const std::string& key) {
        core::Result<MinisignPublicKey> public_key = read_minisign_public_key(key);
        if (!public_key) return core::fail(public_key.error());
        core::Result<MinisignSignature> read = read_minisign_signature(signature);
        if (!read) return core::fail(read.error());
        return verify_minisign(data, *read, *public_key);
    }

    test::ScratchDir dir;
    test::MinisignKey release{dir.path(), "release"};
    test::MinisignKey other{dir.path(), "other"};
    const std::string package = std::string("MZ") + std::string(100000, '\x7f') + "end";
    const std::filesystem::path package_file = dir / "setup.exe";
};

TEST_F(MinisignTest, TheToolsKeyFileOmitsTheColon) {
    // 113 bytes, so its base64 ends in one "=".
    const std::string key = release.public_key();
    // 113 bytes make 38 groups of 3 (the last holding 2), which is 152 base64 characters.
    EXPECT_EQ(key.size(), 152u);
    EXPECT_EQ(key.back(), '=');
    EXPECT_EQ(unbase64(key).rfind("untrusted comment: minisign public key ", 0), 0u);
    EXPECT_TRUE(read_minisign_public_key(key).ok());
}

TEST_F(MinisignTest, KeyIdentifierAsTheCommentPrintsIt) {
    const core::Result<MinisignPublicKey> key = read_minisign_public_key(release.public_key());
    ASSERT_TRUE(key.ok());
    const std::string file = unbase64(release.public_key());
    const std::string comment = file.substr(0, file.find('\n'));
    // The last word of the key file's first line must match the printed identifier.
    EXPECT_EQ(comment.substr(comment.rfind(' ') + 1), minisign_key_id_text(key->key_id));
}

// The eight bytes are read with the last one most significant and printed in upper-case
// hexadecimal. In the second case the bytes reversed are 04 4A 81 95 EE 9B 50 E3; dropping the
// leading zero gives "44A8195EE9B50E3". All zeros print as "0".
TEST(MinisignKeyIdText, LeastSignificantByteFirstPrintedWithoutLeadingZeros) {
    struct Case {
        MinisignKeyId key_id;
        const char* text;
    };
    const Case cases[] = {
        {{0x0F, 0x89, 0x8D, 0x96, 0x15, 0x50, 0x63, 0x94}, "94635015968D890F"},
        {{0xE3, 0x50, 0x9B, 0xEE, 0x95, 0x81, 0x4A, 0x04}, "44A8195EE9B50E3"},
        {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(minisign_key_id_text(c.key_id), c.text);
    }
}

TEST_F(MinisignTest, SignaturesOfTheTool) {
    // The text passed is the trusted comment that the check returns.
    const std::string prehashed = release.sign(package_file, "timestamp:1\tfile:setup.exe\tversion:1.2.0");
    const std::string legacy = release.sign(package_file, "version:1.2.0", true);
    const std::string by_other = other.sign(package_file, "version:1.2.0");
    const std::string key = release.public_key();
    // The key file with the colon after "public key" (114 bytes) reads the same.
    const std::string key_with_colon = edit_file(key, "public key ", "public key: ");

    struct Case {
        const char* name;
        std::string data;
        std::string signature;
        std::string key;
        const char* failure;  // "" when the check passes
    };
    // An expected failure is a prefix of the error. Changing the untrusted comment still passes,
    // since only the package and the trusted comment are signed.
    const Case cases[] = {
        {"prehashed", package, prehashed, key, ""},
        {"legacy", package, legacy, key, ""},
        {"the key file with its colon", package, prehashed, key_with_colon, ""},
        {"another key", package, by_other, key, "the package was signed with another key"},
        {"a changed package", package + "x", prehashed, key,
         "the package signature is not valid for the update public key"},
        {"a changed package, legacy", "MZ" + package.substr(3), legacy, key,
         "the package signature is not valid for the update public key"},
        {"a changed trusted comment", package, edit_file(prehashed, "version:1.2.0", "version:9.9.9"), key,
         "the signature's trusted comment is not signed by the update public key"},
        {"a legacy signature marked prehashed", package, edit_file(legacy, "RW", "RU"), key,
         "the package signature is not valid for the update public key"},
        {"a changed untrusted comment", package, edit_file(prehashed, "signature from", "signed by"), key, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Result<std::string> checked = check(c.data, c.signature, c.key);
        // An empty failure text means the check must pass.
        if (*c.failure == '\0') {
            ASSERT_TRUE(checked.ok()) << checked.error();
        } else {
            ASSERT_FALSE(checked.ok());
            EXPECT_EQ(checked.error().rfind(c.failure, 0), 0u) << checked.error();
        }
    }
    // On success the check returns the trusted comment exactly, tabs included.
    EXPECT_EQ(check(package, prehashed, key).value(), "timestamp:1\tfile:setup.exe\tversion:1.2.0");
}

TEST_F(MinisignTest, MalformedSignatureFiles) {
    // The decoded file is split into its four lines, each keeping its line feed. global_line is
    // whatever follows the third line, so it ends with the file's last byte.
    const std::string good = unbase64(release.sign(package_file, "version:1.2.0"));
    const std::string first_line = good.substr(0, good.find('\n') + 1);
    std::string rest = good.substr(first_line.size());
    const std::string signature_line = rest.substr(0, rest.find('\n') + 1);
    rest = rest.substr(signature_line.size());
    const std::string comment_line = rest.substr(0, rest.find('\n') + 1);
    const std::string global_line = rest.substr(comment_line.size());

    struct Case {
        const char* name;
        std::string base64_text;
        const char* failure;
    };
    const Case cases[] = {
        {"not base64", "not base64!", "the signature is not valid base64"},
        {"the file itself, not its base64", good, "the signature is not valid base64"},
        {"base64 without its padding", base64(good).substr(0, base64(good).find('=')),
         "the signature is not valid base64"},
        {"empty", "", "the signature is not valid base64"},
        {"three lines", base64(first_line + signature_line + comment_line), "the signature file must have four lines"},
        {"five lines", base64(good + "extra\n"), "the signature file must have four lines"},
        {"a line after an empty line", base64(good + "\nextra\n"), "the signature file must have four lines"},
        {"a blank line that is not empty", base64(good + " \n"), "the signature file must have four lines"},
        {"an empty line inside", base64(first_line + "\n" + signature_line + comment_line + global_line),
         "the signature file must have four lines"},
        {"no untrusted comment", base64("comment: x\n" + signature_line + comment_line + global_line),
         "the signature file does not begin with an untrusted comment"},
        {"a short signature line", base64(first_line + "RUQ=\n" + comment_line + global_line),
         "the signature line is malformed"},
        {"another algorithm", base64(first_line + base64("Xd" + unbase64(signature_line.substr(0, signature_line.size() - 1)).substr(2)) + "\n" + comment_line + global_line),
         "unsupported signature algorithm"},
        {"no trusted comment prefix", base64(first_line + signature_line + "comment: version:1.2.0\n" + global_line),
         "the signature file has no trusted comment"},
        {"a short global signature", base64(first_line + signature_line + comment_line + "AAAA\n"),
         "the global signature line is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Result<MinisignSignature> read = read_minisign_signature(c.base64_text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().rfind(c.failure, 0), 0u) << read.error();
    }
    // Windows line ends and a missing final line feed read the same.
    std::string crlf;
    // Each line feed becomes CR LF.
    for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_TRUE(read_minisign_signature(base64(crlf)).ok());
    // Drops the final line feed.
    EXPECT_TRUE(read_minisign_signature(base64(good.substr(0, good.size() - 1))).ok());
}

TEST_F(MinisignTest, EmptyLinesAfterTheLastLineAreAccepted) {
    const std::string signature = unbase64(release.sign(package_file, "version:1.2.0"));
    const std::string key = unbase64(release.public_key());
    // The same tails are added to the decoded signature and key files. Both are still accepted,
    // and the trusted comment is unchanged.
    for (const char* tail : {"\n", "\n\n", "\r\n", "\r\n\r\n\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(tail)));
        const core::Result<std::string> checked = check(package, base64(signature + tail), base64(key + tail));
        ASSERT_TRUE(checked.ok()) << checked.error();
        EXPECT_EQ(*checked, "version:1.2.0");
    }
}

// Key errors are compared whole, not by prefix. Every fault other than bad base64 gives the same
// message.
TEST_F(MinisignTest, MalformedKeys) {
    const std::string file = unbase64(release.public_key());
    const std::string comment = file.substr(0, file.find('\n') + 1);
    const std::string key_line = file.substr(comment.size());
    struct Case {
        const char* name;
        std::string base64_text;
        const char* failure;
    };
    const Case cases[] = {
        {"not base64", "?", "the update public key is not valid base64"},
        {"the key line alone", base64(key_line), "the update public key is not a minisign public key"},
        {"no comment prefix", base64("minisign public key\n" + key_line), "the update public key is not a minisign public key"},
        {"a signature line as key", base64(comment + "RUQ=\n"), "the update public key is not a minisign public key"},
        {"three lines", base64(file + "x\n"), "the update public key is not a minisign public key"},
        {"a line after an empty line", base64(file + "\nx\n"), "the update public key is not a minisign public key"},
        {"an empty line inside", base64(comment + "\n" + key_line), "the update public key is not a minisign public key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Result<MinisignPublicKey> read = read_minisign_public_key(c.base64_text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), c.failure);
    }
}

}  // namespace
}  // namespace vorn::net
