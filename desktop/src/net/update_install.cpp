#include "net/update_install.h"

#include <fstream>
#include <string>

#include "net/mapped_file.h"
#include "net/minisign_format.h"
#include "net/minisign_verify.h"
#include "net/update_http.h"
#include "net/update_package.h"

namespace vorn::net {

namespace {

// The longest signature of a package kind (the compound-file header).
constexpr std::size_t HEAD_BYTES = 8;

core::Failure write_failure() { return core::fail("the update package could not be written"); }

// What the checks need of a downloaded package, the file aside.
struct Received {
    std::string head;  // its first bytes
    MinisignDigest digest{};  // for a prehashed signature
};

core::Result<Received> download_package(const UpdateRecord& record, const DownloadBounds& bounds,
                                        const PackageFolder& folder, bool prehashed) {
    std::ofstream out(folder.download_file(), std::ios::binary | std::ios::trunc);
    if (!out) return write_failure();
    Received received;
    MinisignHasher hasher;
    const UpdateHttpRequest request{
        .url = record.download_url,
        .accept = "application/octet-stream",
        .headers = record.download_headers,
        .time_limit = record.download_time_limit,
        .body_limit = BodyLimit{bounds.max_bytes, "the download"},
        .low_speed = LowSpeedLimit{bounds.min_bytes_per_second, bounds.stall_duration},
    };
    core::Result<long> status = update_http_get(request, [&](std::string_view piece) -> core::Status {
        // The program ends: its folder goes, and the rest is not fetched.
        if (folder.abandoned()) return core::fail(ERR_PROGRAM_ENDING);
        if (received.head.size() < HEAD_BYTES) received.head += piece.substr(0, HEAD_BYTES - received.head.size());
        if (prehashed) hasher.update(piece);
        if (!out.write(piece.data(), static_cast<std::streamsize>(piece.size()))) return write_failure();
        return core::ok();
    });
    if (!status) return core::fail(status.error());
    if (*status < 200 || *status > 299) {
        return core::fail("Download request failed with status: " + status_with_reason(*status));
    }
    out.close();
    if (!out) return write_failure();
    if (prehashed) received.digest = hasher.finish();
    return received;
}

// A legacy signature covers the package itself: the written file, mapped
// rather than read into memory, so that its size costs no private memory.
core::Result<std::string> verify_package(const Received& received, const std::filesystem::path& file,
                                         const MinisignSignature& signature, const MinisignPublicKey& key) {
    if (signature.prehashed) return verify_minisign_digest(received.digest, signature, key);
    core::Result<MappedFile> package = MappedFile::open(file);
    if (!package) return core::fail(package.error());
    return verify_minisign(package->bytes(), signature, key);
}

}  // namespace

core::Status download_and_install(const UpdateRecord& record, std::string_view public_key,
                                  const DownloadBounds& bounds, const InstallerStart& start) {
    // The key and the signature are read before anything is fetched: a
    // malformed signature, or one made with another key, costs no download.
    core::Result<MinisignPublicKey> key = read_minisign_public_key(public_key);
    if (!key) return core::fail(key.error());
    core::Result<MinisignSignature> signature = read_minisign_signature(record.signature);
    if (!signature) return core::fail(signature.error());
    if (core::Status same_key = check_minisign_key_id(*signature, *key); !same_key) return same_key;

    core::Result<PackageFolder> folder = PackageFolder::create();
    if (!folder) return core::fail(folder.error());
    core::Result<Received> received = download_package(record, bounds, *folder, signature->prehashed);
    if (!received) return core::fail(received.error());
    core::Result<std::string> trusted_comment = verify_package(*received, folder->download_file(), *signature, *key);
    if (!trusted_comment) return core::fail(trusted_comment.error());
    if (core::Status version = check_signed_version(*trusted_comment, record.announced_version); !version) {
        return core::fail(version.error());
    }
    core::Result<PackageKind> kind = package_kind(received->head);
    if (!kind) return core::fail(kind.error());

    core::Result<std::filesystem::path> package = folder->name_package(*kind);
    if (!package) return core::fail(package.error());
    if (core::Status started = start(installer_command(*package, *kind, record.install)); !started) {
        return core::fail(started.error());
    }
    folder->keep();
    return core::ok();
}

}  // namespace vorn::net
