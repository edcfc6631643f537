#pragma once
// The update server's answer to a check, read strictly, and the choice of
// the download among its platforms.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/semver.h"
#include "core/url.h"

namespace vorn::net {

struct PlatformEntry {
    core::Url url;
    std::string signature;
};

struct UpdateAnswer {
    core::SemanticVersion version;  // leading "v" characters removed
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;  // RFC 3339 text, as given
    // The `platforms` map when the answer has one; else the top-level
    // `url` and `signature`, which then serve every platform key.
    std::optional<std::map<std::string, PlatformEntry>> platforms;
    std::optional<PlatformEntry> download;
};

// Reads the body of a successful answer: one JSON object with `version` (or
// its alias `name`, never both), optional `notes` and `pub_date`, and either
// `platforms` (each entry with `url` and `signature`) or the top-level `url`
// and `signature`. Other members are ignored; null counts as absent for the
// optional ones; a member named twice is refused. Fails with an English
// description.
core::Result<UpdateAnswer> read_update_answer(std::string_view body);

// The platform keys tried, in order: target-arch-bundle (when the build has
// a bundle kind), then target-arch.
std::vector<std::string> platform_keys(std::string_view target, std::string_view arch,
                                       std::optional<std::string_view> bundle_kind);

// The download of the first key that yields one; fails with the
// missing-platform description naming the keys tried.
core::Result<PlatformEntry> choose_download(const UpdateAnswer& answer, std::span<const std::string> keys);

// RFC 3339 date-time: "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)",
// "T" and "Z" in either case, every field within its calendar range (a
// leap second 60 allowed).
bool is_rfc3339_date_time(std::string_view text);

}  // namespace vorn::net
