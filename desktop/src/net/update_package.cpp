/*
 * Recognises an update package's kind from its leading bytes, checks that the version named in the
 * signature's trusted comment matches the version the endpoint announced, and manages the folder
 * the package is downloaded into. A PackageFolder comes from PackageFolders through create; the
 * download is written to download_file, and name_package then renames it with its kind's
 * extension. keep closes the directory as retained; otherwise the destructor closes it for
 * removal. A move clears the source's path, so only one object ever closes a given directory.
 */
#include "net/update_package.h"

#include <string>
#include <system_error>

#include "net/semver_rules.h"

namespace vorn::net {

namespace {

constexpr std::string_view EXE_MAGIC = "MZ";
constexpr std::string_view COMPOUND_FILE_MAGIC = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view PACKAGE_STEM = "vorn-agenda-update";
constexpr std::string_view DOWNLOAD_EXTENSION = ".download";

}  // namespace

core::Result<PackageKind> package_kind(std::string_view package) {
    // The "MZ" test runs first, so a package starting with those bytes is always an Exe.
    if (package.starts_with(EXE_MAGIC)) return PackageKind::Exe;
    if (package.starts_with(COMPOUND_FILE_MAGIC)) return PackageKind::Msi;
    return core::fail("invalid updater binary format");
}

// Any kind other than Exe answers ".msi".
std::string_view package_extension(PackageKind kind) { return kind == PackageKind::Exe ? ".exe" : ".msi"; }

// Walks the tab-separated fields in order. For "timestamp:1\tversion:1.2.0", the first field lacks
// the prefix, so rest becomes "version:1.2.0"; find then answers npos, substr keeps the whole
// field, and "1.2.0" is compared with the announced version.
core::Status check_signed_version(std::string_view trusted_comment, std::string_view announced_version) {
    constexpr std::string_view FIELD = "version:";
    std::string_view rest = trusted_comment;
    for (;;) {
        const std::size_t tab = rest.find('\t');
        const std::string_view field = rest.substr(0, tab);
        if (field.starts_with(FIELD)) {
            const std::string_view signed_version = field.substr(FIELD.size());
            const core::Result<core::SemanticVersion> left = parse_version_text(signed_version);
            const core::Result<core::SemanticVersion> right = parse_version_text(announced_version);
            // When either side fails to parse, the raw texts are compared, so two identical
            // unparsable texts still match.
            const bool same = left && right ? *left == *right : signed_version == announced_version;
            if (same) return core::ok();
            return core::fail("The update was signed for version " + std::string(signed_version) +
                              " but the update endpoint announced version " + std::string(announced_version) +
                              ". The endpoint response may have been tampered with to force installing a different "
                              "release.");
        }
        // The last field had no "version:" prefix; an empty comment also ends here and is
        // accepted.
        if (tab == std::string_view::npos) return core::ok();
        // Skips the tab itself; consecutive tabs give empty fields, which are passed over.
        rest.remove_prefix(tab + 1);
    }
}

core::Result<PackageFolder> PackageFolder::create(PackageFolders& folders) {
    core::Result<std::filesystem::path> dir = folders.open();
    if (!dir) return core::fail(dir.error());
    return PackageFolder(folders, std::move(*dir));
}

// Clearing the source's path keeps its destructor from closing the same directory a second time.
PackageFolder::PackageFolder(PackageFolder&& other) noexcept
    : folders_(other.folders_), directory_(std::move(other.directory_)) {
    other.directory_.clear();
}

PackageFolder::~PackageFolder() {
    // Passes false to close; a kept or moved-from folder has an empty path and closes nothing.
    if (!directory_.empty()) folders_->close(directory_, false);
}

void PackageFolder::keep() {
    // Clearing after closing makes a second keep, and the later destructor, do nothing.
    if (!directory_.empty()) folders_->close(directory_, true);
    directory_.clear();
}

std::filesystem::path PackageFolder::download_file() const {
    return directory_ / (std::string(PACKAGE_STEM) + std::string(DOWNLOAD_EXTENSION));
}

core::Result<std::filesystem::path> PackageFolder::name_package(PackageKind kind) const {
    if (abandoned()) return package_write_failure(ERR_PROGRAM_ENDING);
    const std::filesystem::path file = directory_ / (std::string(PACKAGE_STEM) + std::string(package_extension(kind)));
    std::error_code error;
    // The error_code overload reports a failed rename through `error` instead of throwing.
    std::filesystem::rename(download_file(), file, error);
    if (error) return package_write_failure(error.message());
    return file;
}

}  // namespace vorn::net
