#pragma once
// The update facility's download and installation of an update record.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "net/update_record.h"

namespace vorn::net {

// Bounds of the download: a stalled or endless answer fails instead of
// holding the installation (and the package in memory) without end.
struct DownloadBounds {
    std::uint64_t max_bytes = std::uint64_t{512} * 1024 * 1024;
    std::uint32_t min_bytes_per_second = 1024;
    std::chrono::seconds stall_duration{60};
};

// GET of the record's download URL (https only) with its headers and
// "Accept: application/octet-stream"; the whole body, or an English
// description: "Download request failed with status: 404 Not Found" for a
// status outside 200-299.
core::Result<std::string> download_package(const UpdateRecord& record, const DownloadBounds& bounds = {});

// Checks the package against the record's minisign signature and
// `public_key` (base64 of the key file), the signed version against the
// announced one, and the package kind; writes it to a new temporary
// directory and starts its installer. Returns only when the installation
// failed, with an English description: a started installer ends the process.
core::Failure install_package(const UpdateRecord& record, std::string_view package, std::string_view public_key);

// download_package, then install_package.
core::Failure download_and_install(const UpdateRecord& record, std::string_view public_key,
                                   const DownloadBounds& bounds = {});

}  // namespace vorn::net
