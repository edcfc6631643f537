#include "net/update_package.h"

#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <sodium.h>
#else
#include <cerrno>
#include <cstdlib>
#endif

#include "core/utf8_path.h"
#include "net/semver_rules.h"

namespace vorn::net {

namespace {

constexpr std::string_view EXE_MAGIC = "MZ";
constexpr std::string_view COMPOUND_FILE_MAGIC = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view PACKAGE_STEM = "vorn-agenda-update";
constexpr std::string_view DIRECTORY_PREFIX = "vorn-agenda-update-";
constexpr std::string_view DOWNLOAD_EXTENSION = ".download";

core::Failure write_failure(const std::string& what) { return core::fail("the update package could not be written: " + what); }

core::Result<std::filesystem::path> make_private_directory() {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::temp_directory_path(error);
    if (error) return write_failure(error.message());
#ifdef _WIN32
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir = root / (std::string(DIRECTORY_PREFIX) + std::to_string(randombytes_random()));
        if (std::filesystem::create_directory(dir, error)) return dir;
        if (error) return write_failure(error.message());
    }
    return write_failure("no new temporary directory");
#else
    std::string pattern = core::path_to_utf8(root / (std::string(DIRECTORY_PREFIX) + "XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) return write_failure(std::generic_category().message(errno));
    return core::utf8_to_path(pattern);
#endif
}

}  // namespace

core::Result<PackageKind> package_kind(std::string_view package) {
    if (package.starts_with(EXE_MAGIC)) return PackageKind::Exe;
    if (package.starts_with(COMPOUND_FILE_MAGIC)) return PackageKind::Msi;
    return core::fail("invalid updater binary format");
}

std::string_view package_extension(PackageKind kind) { return kind == PackageKind::Exe ? ".exe" : ".msi"; }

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
            const bool same = left && right ? *left == *right : signed_version == announced_version;
            if (same) return core::ok();
            return core::fail("The update was signed for version " + std::string(signed_version) +
                              " but the update endpoint announced version " + std::string(announced_version) +
                              ". The endpoint response may have been tampered with to force installing a different "
                              "release.");
        }
        if (tab == std::string_view::npos) return core::ok();
        rest.remove_prefix(tab + 1);
    }
}

core::Result<PackageFolder> PackageFolder::create() {
    core::Result<std::filesystem::path> dir = make_private_directory();
    if (!dir) return core::fail(dir.error());
    return PackageFolder(std::move(*dir));
}

PackageFolder::PackageFolder(PackageFolder&& other) noexcept : directory_(std::move(other.directory_)) {
    other.directory_.clear();
}

PackageFolder::~PackageFolder() {
    if (directory_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::filesystem::path PackageFolder::download_file() const {
    return directory_ / (std::string(PACKAGE_STEM) + std::string(DOWNLOAD_EXTENSION));
}

core::Result<std::filesystem::path> PackageFolder::name_package(PackageKind kind) const {
    const std::filesystem::path file = directory_ / (std::string(PACKAGE_STEM) + std::string(package_extension(kind)));
    std::error_code error;
    std::filesystem::rename(download_file(), file, error);
    if (error) return write_failure(error.message());
    return file;
}

}  // namespace vorn::net
