#pragma once
// The update facility's download and installation of an update record.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/result.h"
#include "net/update_installer.h"
#include "net/update_record.h"

namespace vorn::net {

// Bounds of the download: a stalled or endless answer fails instead of
// holding the installation (and filling the temporary folder) without end.
struct DownloadBounds {
    std::uint64_t max_bytes = std::uint64_t{512} * 1024 * 1024;
    std::uint32_t min_bytes_per_second = 1024;
    std::chrono::seconds stall_duration{60};
};

// What starts a written installer: start_installer, or a stand-in.
using InstallerStart = std::function<core::Status(const InstallerCommand&)>;

// First the record's minisign signature and `public_key` (base64 of the
// key file) are read and their key identifiers compared: nothing is fetched
// for a malformed signature or one made with another key. Then the GET of
// the record's download URL (https only) with its headers and
// "Accept: application/octet-stream", the body written into a new private
// folder of the program's package folders as it arrives and digested for a
// prehashed signature on the way ("Download request failed with status:
// 404 Not Found" for a status outside 200-299); the download stops when the
// program ends. Then the checks: the signature against the package (a
// legacy one against the written file, mapped read-only), the signed
// version against the announced one, and the package kind from its first
// bytes. Only then does the file take its installer's name and `start`
// start it. Answers ok once the installer has started (the folder stays for
// it); any failure removes the folder and answers an English description.
core::Status download_and_install(const UpdateRecord& record, std::string_view public_key,
                                  const DownloadBounds& bounds = {}, const InstallerStart& start = start_installer);

}  // namespace vorn::net
