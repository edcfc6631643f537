#pragma once
// Semantic versions (semver.org 2.0.0) as the update facility reads and
// orders them.

#include <compare>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/semver.h"

namespace vorn::net {

// Reads "MAJOR.MINOR.PATCH[-PRE][+BUILD]" exactly: numbers without leading
// zeros, non-empty dot-separated identifiers of [0-9A-Za-z-], numeric
// pre-release identifiers without leading zeros. Fails with an English
// description naming the text.
core::Result<core::SemanticVersion> parse_semver(std::string_view text);

// The same after removing any number of leading "v" characters.
core::Result<core::SemanticVersion> parse_version_text(std::string_view text);

// Semantic Versioning precedence, then the build metadata as a last
// tie-break: no build metadata ranks below any, and build identifiers are
// ordered as pre-release identifiers are.
std::strong_ordering compare_semver(const core::SemanticVersion& a, const core::SemanticVersion& b);

// The normal text form: "1.2.0", "1.2.0-beta.1+build.5".
std::string semver_text(const core::SemanticVersion& version);

}  // namespace vorn::net
