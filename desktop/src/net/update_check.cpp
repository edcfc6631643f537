/*
 * Checks the update endpoint for a newer release. make_update_checker checks once that the
 * endpoint uses https and that the current version parses. run_update_check then builds the
 * request URL, fetches it with a size-capped GET, reads the JSON answer, and keeps it only when
 * its version is strictly greater, choosing the download for this build's platform keys. A found
 * update comes back as an UpdateRecord, no update as an empty optional, and any failure as a
 * Failure.
 */
#include "net/update_check.h"

#include <utility>
#include <vector>

#include "net/semver_rules.h"
#include "net/update_answer.h"
#include "net/update_endpoint.h"
#include "net/update_http.h"

namespace vorn::net {

core::Result<UpdateChecker> make_update_checker(const core::Url& endpoint, std::string_view current_version,
                                                std::chrono::milliseconds time_limit, InstallSettings install) {
    if (endpoint.scheme() != "https") {
        return core::fail("the update endpoint `" + endpoint.href() + "` must use the https scheme");
    }
    // The current version is parsed strictly: unlike the version in the answer, it may not carry a
    // leading "v".
    core::Result<core::SemanticVersion> current = parse_semver(current_version);
    if (!current) return core::fail(current.error());
    return UpdateChecker{endpoint, std::move(*current), time_limit, std::move(install)};
}

core::Result<std::optional<UpdateRecord>> run_update_check(const UpdateChecker& checker) {
    using Found = std::optional<UpdateRecord>;
    // One normal-form text serves both the request URL and the record's current_version.
    const std::string current_text = semver_text(checker.current_version);
    core::Result<core::Url> url = update_request_url(checker.endpoint, current_text);
    if (!url) return core::fail(url.error());

    UpdateHttpRequest request{.url = std::move(*url),
                              .accept = "application/json",
                              .headers = {},
                              .time_limit = checker.time_limit,
                              .body_limit = BodyLimit{MAX_UPDATE_ANSWER_BYTES, "the update answer"},
                              .low_speed = std::nullopt};
    core::Result<UpdateHttpAnswer> answer = update_http_get(request);
    if (!answer) return core::fail(answer.error());
    // Any status outside 200 to 299 is a failure with a fixed message; the body is not read.
    if (answer->status < 200 || answer->status > 299) return core::fail(ERR_NO_VALID_RELEASE);
    // 204 means no update and is checked before any body is parsed, so an empty body is fine.
    if (answer->status == 204) return Found();

    core::Result<UpdateAnswer> read = read_update_answer(answer->body);
    if (!read) return core::fail(read.error());
    // No downgrade: only a greater version is an update.
    if (compare_semver(read->version, checker.current_version) <= 0) return Found();

    const std::vector<std::string> keys = platform_keys(UPDATE_TARGET, UPDATE_ARCH, UPDATE_BUNDLE_KIND);
    core::Result<PlatformEntry> download = choose_download(*read, keys);
    // A newer version with no entry for this build's keys is a failure, not an absent update.
    if (!download) return core::fail(download.error());

    UpdateRecord record;
    record.announced_version = semver_text(read->version);
    record.current_version = current_text;
    record.notes = std::move(read->notes);
    record.publication_date = std::move(read->pub_date);
    record.download_url = std::move(download->url);
    record.signature = std::move(download->signature);
    record.install = checker.install;
    return Found(std::move(record));
}

}  // namespace vorn::net
