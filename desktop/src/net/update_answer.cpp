/*
 * Reads the update server's JSON answer and picks the download for this build. parse_strict parses
 * the body with nlohmann::json, while a parser callback records member names per open object to
 * catch duplicates. read_update_answer then checks the root member by member and fills an
 * UpdateAnswer with either a platforms map or one top-level download. is_rfc3339_date_time checks
 * pub_date by fixed character positions, and platform_keys gives the ordered keys that
 * choose_download looks up in the answer.
 */
#include "net/update_answer.h"

#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "net/semver_rules.h"

namespace vorn::net {

namespace {

using nlohmann::json;

// Parses JSON and notes the first member name that appears twice in one object.
struct StrictJson {
    json value;
    std::optional<std::string> duplicate;
};

core::Result<StrictJson> parse_strict(std::string_view body) {
    StrictJson out;
    // One slot per container being parsed: a set for an object, nullopt for an array. A key is
    // checked only against the names of its innermost object, and nested objects get fresh sets.
    std::vector<std::optional<std::set<std::string>>> open;  // per open container: member names of an object
    json::parser_callback_t track = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start: open.emplace_back(std::set<std::string>()); break;
            case json::parse_event_t::array_start: open.emplace_back(std::nullopt); break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!open.empty()) open.pop_back();
                break;
            case json::parse_event_t::key:
                // Only the first duplicate is kept. In {"a":1,"b":{"a":2},"a":3} the inner "a"
                // sits in its own set, and the outer "a" is the one flagged.
                if (!open.empty() && open.back() && !open.back()->insert(parsed.get<std::string>()).second &&
                    !out.duplicate) {
                    out.duplicate = parsed.get<std::string>();
                }
                break;
            case json::parse_event_t::value: break;
        }
        // Returning true keeps every element: the callback only observes, and the parsed value is
        // the whole document.
        return true;
    };
    try {
        // json::parse throws on malformed or truncated text, and that exception becomes a Failure
        // carrying the library's message.
        out.value = json::parse(body.begin(), body.end(), track);
    } catch (const json::exception& error) {
        return core::fail(std::string("the update answer is not valid JSON: ") + error.what());
    }
    return out;
}

core::Failure wrong_type(std::string_view member, std::string_view expected) {
    return core::fail("invalid type for `" + std::string(member) + "`: expected " + std::string(expected));
}

// The member's value, or nullptr when it is absent or null.
const json* member(const json& object, const char* name) {
    auto it = object.find(name);
    // A null member is treated exactly like a missing one, for the optional fields and for the
    // required url and signature alike.
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

core::Result<std::optional<std::string>> optional_string(const json& object, const char* name) {
    const json* value = member(object, name);
    if (value == nullptr) return std::optional<std::string>();
    if (!value->is_string()) return wrong_type(name, "a string");
    return std::optional<std::string>(value->get<std::string>());
}

core::Result<core::Url> read_url(const json& value, std::string_view where) {
    if (!value.is_string()) return wrong_type(where, "a string");
    std::optional<core::Url> url = core::Url::parse(value.get<std::string>());
    if (!url) return core::fail("invalid URL in `" + std::string(where) + "`");
    return *url;
}

core::Result<PlatformEntry> read_platform(const std::string& key, const json& entry) {
    const std::string where = "platforms." + key;
    if (!entry.is_object()) return wrong_type(where, "an object");
    const json* url = member(entry, "url");
    // Both fields must be present before either type is checked, so a missing signature is
    // reported even when url is malformed.
    if (url == nullptr) return core::fail("missing field `url` in `" + where + "`");
    const json* signature = member(entry, "signature");
    if (signature == nullptr) return core::fail("missing field `signature` in `" + where + "`");
    core::Result<core::Url> parsed = read_url(*url, where + ".url");
    if (!parsed) return core::fail(parsed.error());
    if (!signature->is_string()) return wrong_type(where + ".signature", "a string");
    return PlatformEntry{std::move(*parsed), signature->get<std::string>()};
}

// Reads the given number of digits as a number.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    // A run that would pass the end of the text fails instead of reading past it.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years and 1900 is not, so 1900-02-29 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must already lie in 1 to 12 to index DAYS; the caller checks that range first.
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

}  // namespace

bool is_rfc3339_date_time(std::string_view text) {
    // Date and time: "YYYY-MM-DDTHH:MM:SS", 19 characters.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
        text[13] != ':' || text[16] != ':') {
        return false;
    }
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return false;
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return false;
    // Second 60 is allowed for a leap second at any minute.
    if (*hour > 23 || *minute > 59 || *second > 60) return false;
    std::size_t at = 19;
    // The dot must be followed by at least one digit: "12:00:00.Z" fails.
    if (text[at] == '.') {
        const std::size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == start) return false;
    }
    // A text that ends after the seconds or the fraction lacks the required offset.
    if (at == text.size()) return false;
    if (text[at] == 'Z' || text[at] == 'z') return at + 1 == text.size();
    if (text[at] != '+' && text[at] != '-') return false;
    // A numeric offset is exactly six characters, such as "+05:30"; "+0530" and "+05:30:00" fail.
    if (text.size() != at + 6 || text[at + 3] != ':') return false;
    const auto offset_hour = digits(text, at + 1, 2), offset_minute = digits(text, at + 4, 2);
    return offset_hour && offset_minute && *offset_hour <= 23 && *offset_minute <= 59;
}

core::Result<UpdateAnswer> read_update_answer(std::string_view body) {
    core::Result<StrictJson> parsed = parse_strict(body);
    if (!parsed) return core::fail(parsed.error());
    const json& root = parsed->value;
    if (!root.is_object()) return core::fail("invalid type: the update answer must be a JSON object");
    // `name` is another name of `version`: both present name one member twice.
    if (root.contains("version") && root.contains("name")) return core::fail("duplicate field `version`");
    // A duplicate anywhere in the document, even inside platforms or in an ignored member, fails
    // the whole answer.
    if (parsed->duplicate) return core::fail("duplicate field `" + *parsed->duplicate + "`");

    UpdateAnswer answer;
    auto version_member = root.find("version");
    // name is read only when version is absent; the check above ensures the two never appear
    // together.
    if (version_member == root.end()) version_member = root.find("name");
    if (version_member == root.end()) return core::fail("missing field `version`");
    if (!version_member->is_string()) return wrong_type("version", "a string");
    // Leading "v" characters are allowed here: "v1.2.0" reads as 1.2.0.
    core::Result<core::SemanticVersion> version = parse_version_text(version_member->get<std::string>());
    if (!version) return core::fail(version.error());
    answer.version = std::move(*version);

    core::Result<std::optional<std::string>> notes = optional_string(root, "notes");
    if (!notes) return core::fail(notes.error());
    answer.notes = std::move(*notes);
    core::Result<std::optional<std::string>> pub_date = optional_string(root, "pub_date");
    if (!pub_date) return core::fail(pub_date.error());
    // A present pub_date must be valid; an absent or null one leaves the field empty.
    if (*pub_date && !is_rfc3339_date_time(**pub_date)) {
        return core::fail("invalid `pub_date`: `" + **pub_date + "` is not an RFC 3339 date and time");
    }
    answer.pub_date = std::move(*pub_date);

    // When platforms is present, the top-level url and signature are never read, even if they are
    // malformed.
    if (const json* platforms = member(root, "platforms")) {
        if (!platforms->is_object()) return wrong_type("platforms", "an object");
        std::map<std::string, PlatformEntry> entries;
        // The first bad entry fails the whole answer, so no partial map is ever returned.
        for (const auto& [key, entry] : platforms->items()) {
            core::Result<PlatformEntry> read = read_platform(key, entry);
            if (!read) return core::fail(read.error());
            // Keys are unique here, since parse_strict refused any duplicate member name.
            entries.emplace(key, std::move(*read));
        }
        answer.platforms = std::move(entries);
        return answer;
    }
    const json* url = member(root, "url");
    if (url == nullptr) return core::fail("the `url` field was not set on the updater response");
    const json* signature = member(root, "signature");
    if (signature == nullptr) return core::fail("the `signature` field was not set on the updater response");
    core::Result<core::Url> download_url = read_url(*url, "url");
    if (!download_url) return core::fail(download_url.error());
    if (!signature->is_string()) return wrong_type("signature", "a string");
    answer.download = PlatformEntry{std::move(*download_url), signature->get<std::string>()};
    return answer;
}

std::vector<std::string> platform_keys(std::string_view target, std::string_view arch,
                                       std::optional<std::string_view> bundle_kind) {
    const std::string base = std::string(target) + "-" + std::string(arch);
    std::vector<std::string> keys;
    // Example: "linux", "x86_64" and bundle "deb" give ["linux-x86_64-deb", "linux-x86_64"]; with
    // no bundle kind only "linux-x86_64" is returned.
    if (bundle_kind) keys.push_back(base + "-" + std::string(*bundle_kind));
    keys.push_back(base);
    return keys;
}

core::Result<PlatformEntry> choose_download(const UpdateAnswer& answer, std::span<const std::string> keys) {
    // With platforms, each key is looked up in turn. Without them, the single download answers the
    // first key. An empty key list falls straight to the failure, naming "[]".
    for (const std::string& key : keys) {
        if (answer.platforms) {
            auto it = answer.platforms->find(key);
            if (it != answer.platforms->end()) return it->second;
        } else if (answer.download) {
            return *answer.download;
        }
    }
    std::string tried = "[";
    // Quotes and comma-separates the keys, giving for example ["a-b-c", "a-b"] inside the message.
    for (std::size_t i = 0; i < keys.size(); ++i) tried += (i ? ", \"" : "\"") + keys[i] + "\"";
    tried += "]";
    return core::fail("None of the fallback platforms `" + tried + "` were found in the response `platforms` object");
}

}  // namespace vorn::net
