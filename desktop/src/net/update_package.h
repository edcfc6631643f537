#pragma once
// A verified update package: the version its signature names, its kind from
// its first bytes, and its place in a new temporary directory.

#include <filesystem>
#include <string_view>

#include "core/result.h"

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

// Writes the package to a new directory, private to the user, in the
// system's temporary folder, under a name with the kind's extension.
// Answers the file's path.
core::Result<std::filesystem::path> write_package(std::string_view package, PackageKind kind);

}  // namespace vorn::net
