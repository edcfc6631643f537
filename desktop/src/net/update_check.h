#pragma once
// The update facility's check: one endpoint, one request, and the update
// record of a newer version.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/semver.h"
#include "core/url.h"
#include "net/update_record.h"

namespace vorn::net {

inline constexpr std::chrono::seconds UPDATE_CHECK_TIME_LIMIT{25};
// The answer is a small JSON object; a longer body fails the check instead
// of filling memory for the whole time limit (a server on the loopback sent
// 300 MB in under a second, which the check held several times over).
inline constexpr std::uint64_t MAX_UPDATE_ANSWER_BYTES = 1024 * 1024;
inline constexpr std::string_view ERR_NO_VALID_RELEASE = "Could not fetch a valid release JSON from the remote";

struct UpdateChecker {
    core::Url endpoint;
    core::SemanticVersion current_version;
    std::chrono::milliseconds time_limit{UPDATE_CHECK_TIME_LIMIT};
    InstallSettings install;
};

// Refuses (English) an endpoint that is not https and a current version
// that is not a semantic version.
core::Result<UpdateChecker> make_update_checker(const core::Url& endpoint, std::string_view current_version,
                                                std::chrono::milliseconds time_limit, InstallSettings install);

// One GET of the endpoint with its placeholders filled in ("Accept:
// application/json", the checker's time limit). A transport failure, a
// status outside 200-299 (ERR_NO_VALID_RELEASE, whatever its body), a
// successful answer larger than MAX_UPDATE_ANSWER_BYTES ("the update answer
// is larger than the limit of 1048576 bytes") or an unreadable answer
// fails; 204, and a version that is not greater than the current one, mean
// no update (nullopt); a newer version gives its record, with the download
// of the first platform key found.
core::Result<std::optional<UpdateRecord>> run_update_check(const UpdateChecker& checker);

}  // namespace vorn::net
