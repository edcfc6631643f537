#pragma once
// An update package: the version its signature names, its kind from its
// first bytes, and its private folder in the temporary directory.

#include <filesystem>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "net/package_folders.h"

namespace vorn::net {

enum class PackageKind {
    Exe,  // an installer program ("MZ")
    Msi,  // a Windows Installer package (compound file)
};

// The kind from the first bytes; anything else fails with
// "invalid updater binary format".
core::Result<PackageKind> package_kind(std::string_view package);

// ".exe" or ".msi".
std::string_view package_extension(PackageKind kind);

// The signed version is the rest of the first tab-separated field of the
// trusted comment that begins with "version:". It must match the announced
// version: equal as semantic versions when both read as one (leading "v"
// characters removed), else equal as text. A comment without such a field is
// accepted.
core::Status check_signed_version(std::string_view trusted_comment, std::string_view announced_version);

// A new folder of `folders` that the package is written into as it
// arrives. Unless kept, the directory goes with everything in it when the
// folder object goes.
class PackageFolder {
public:
    static core::Result<PackageFolder> create(PackageFolders& folders = PackageFolders::of_program());
    PackageFolder(PackageFolder&& other) noexcept;
    PackageFolder& operator=(PackageFolder&&) = delete;
    ~PackageFolder();

    const std::filesystem::path& directory() const { return directory_; }
    // Where the download is written: a name of no installer kind.
    std::filesystem::path download_file() const;
    // True once the program ends: the folder is removed, whatever it holds.
    bool abandoned() const { return folders_->ended(); }
    // Gives the verified download the name with its kind's extension;
    // answers the new path. Refused once the program ends.
    core::Result<std::filesystem::path> name_package(PackageKind kind) const;
    // Leaves the directory in place (an installer runs from it).
    void keep();

private:
    PackageFolder(PackageFolders& folders, std::filesystem::path directory)
        : folders_(&folders), directory_(std::move(directory)) {}
    PackageFolders* folders_;
    std::filesystem::path directory_;
};

}  // namespace vorn::net
