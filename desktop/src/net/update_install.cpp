#include "net/update_install.h"

#include <utility>

#include "net/minisign_format.h"
#include "net/minisign_verify.h"
#include "net/update_http.h"
#include "net/update_installer.h"
#include "net/update_package.h"

namespace vorn::net {

core::Result<std::string> download_package(const UpdateRecord& record, const DownloadBounds& bounds) {
    UpdateHttpRequest request{
        .url = record.download_url,
        .accept = "application/octet-stream",
        .headers = record.download_headers,
        .time_limit = record.download_time_limit,
        .max_body_bytes = bounds.max_bytes,
        .low_speed = LowSpeedLimit{bounds.min_bytes_per_second, bounds.stall_duration},
    };
    core::Result<UpdateHttpAnswer> answer = update_http_get(request);
    if (!answer) return core::fail(answer.error());
    if (answer->status < 200 || answer->status > 299) {
        return core::fail("Download request failed with status: " + status_with_reason(answer->status));
    }
    return std::move(answer->body);
}

core::Failure install_package(const UpdateRecord& record, std::string_view package, std::string_view public_key) {
    core::Result<MinisignPublicKey> key = read_minisign_public_key(public_key);
    if (!key) return core::fail(key.error());
    core::Result<MinisignSignature> signature = read_minisign_signature(record.signature);
    if (!signature) return core::fail(signature.error());
    core::Result<std::string> trusted_comment = verify_minisign(package, *signature, *key);
    if (!trusted_comment) return core::fail(trusted_comment.error());
    if (core::Status version = check_signed_version(*trusted_comment, record.announced_version); !version) {
        return core::fail(version.error());
    }
    core::Result<PackageKind> kind = package_kind(package);
    if (!kind) return core::fail(kind.error());
    core::Result<std::filesystem::path> written = write_package(package, *kind);
    if (!written) return core::fail(written.error());

    const InstallerCommand command = installer_command(*written, *kind, record.install);
    // Where the start is known to fail, the application is left as it runs.
    if (INSTALLER_START_SUPPORTED && record.install.on_before_exit) record.install.on_before_exit();
    return start_installer(command);
}

core::Failure download_and_install(const UpdateRecord& record, std::string_view public_key,
                                   const DownloadBounds& bounds) {
    core::Result<std::string> package = download_package(record, bounds);
    if (!package) return core::fail(package.error());
    return install_package(record, *package, public_key);
}

}  // namespace vorn::net
