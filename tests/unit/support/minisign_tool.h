#pragma once
// Key pairs and signatures made by Debian's minisign tool, for the tests of
// the signature check: the texts the update facility receives are the base64
// of the tool's own files.

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <string>

#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace vorn::test {

inline std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

class MinisignKey {
public:
    // A new key pair, its secret key unencrypted, in `dir`/`name`.{pub,key}.
    MinisignKey(const std::filesystem::path& dir, const std::string& name)
        : public_file_(dir / (name + ".pub")), secret_file_(dir / (name + ".key")) {
        const ToolRun run =
            run_tool({"minisign", "-G", "-f", "-W", "-p", public_file_.string(), "-s", secret_file_.string()});
        EXPECT_EQ(run.status, 0) << run.output;
    }

    // The base64 of the public key file, as the build option holds it.
    std::string public_key() const { return base64(read_bytes(public_file_).value_or("")); }

    // Signs `file` (prehashed, or legacy) with the trusted comment; answers
    // the base64 of the signature file, as an update answer carries it.
    std::string sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy = false) const {
        const std::filesystem::path signature = file.string() + ".minisig";
        std::vector<std::string> args{"minisign", "-S", "-s", secret_file_.string(), "-m", file.string(),
                                      "-x", signature.string(), "-t", trusted_comment};
        if (legacy) args.insert(args.begin() + 2, "-l");
        const ToolRun run = run_tool(args);
        EXPECT_EQ(run.status, 0) << run.output;
        return base64(read_bytes(signature).value_or(""));
    }

private:
    std::filesystem::path public_file_;
    std::filesystem::path secret_file_;
};

}  // namespace vorn::test
