// https://url.spec.whatwg.org/#concept-basic-url-parser
// The state machine of the URL Standard, one case a state in its order.
//
// NOTE: Without the url and state override arguments (no setter here needs
// them) and without encoding: queries are always UTF-8. Validation errors are
// not reported; only those that return failure are kept.

#include "core/url.h"
#include "core/text.h"
#include "core/url_internal.h"

namespace vorn::core {

using namespace url_detail;

namespace {

constexpr char32_t eof = 0xFFFFFFFF;

enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// https://url.spec.whatwg.org/#windows-drive-letter, or with `normalized`
// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_windows_drive_letter(std::u32string_view s, bool normalized) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter, for a path segment
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::u32string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2), false)) return false;
    if (s.size() == 2) return true;
    const char32_t c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ascii_ignoring_case(s, "%2e"); }

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ascii_ignoring_case(s, ".%2e") || equals_ascii_ignoring_case(s, "%2e.") ||
           equals_ascii_ignoring_case(s, "%2e%2e");
}

}  // namespace

class UrlParser {
public:
    UrlParser(std::u32string input, const Url* base) : input_(std::move(input)), base_(base) {}

    std::optional<Url> run();

private:
    // The code point at i (c at the pointer); the EOF code point outside the input.
    char32_t at(std::ptrdiff_t i) const {
        return i >= 0 && static_cast<std::size_t>(i) < input_.size() ? input_[static_cast<std::size_t>(i)] : eof;
    }
    // The code point substring from the pointer to the end of the input.
    std::u32string_view rest_from_pointer() const {
        const auto here = static_cast<std::size_t>(pointer_);
        return here <= input_.size() ? std::u32string_view(input_).substr(here) : std::u32string_view();
    }
    // What ends the authority, a host, a port and a path segment: the EOF code
    // point, '/', '?', '#', and '\\' in a special URL.
    bool is_separator(char32_t c) const {
        return c == eof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
    }
    // Whether the URL is special (https://url.spec.whatwg.org/#is-special) is
    // kept with its scheme.
    void set_scheme(std::string scheme) {
        url_.scheme_ = std::move(scheme);
        special_ = is_special_scheme(url_.scheme_);
    }
    // https://url.spec.whatwg.org/#shorten-a-urls-path
    void shorten_path() {
        auto& path = url_.path_;
        if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
        if (!path.empty()) path.pop_back();
    }
    // "?" starts an empty query and "#" an empty fragment; false for any other c.
    // NOTE: The two steps that end the relative, file, path start, path and
    // opaque path states, merged.
    bool start_query_or_fragment(char32_t c) {
        if (c == '?') {
            url_.query_ = std::string();
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment_ = std::string();
            state_ = State::fragment;
        } else {
            return false;
        }
        return true;
    }
    // The username, password, host and port of the base.
    void copy_authority_from_base() {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
    }

    bool step(char32_t c);  // false on failure

    std::u32string input_;
    const Url* base_;
    Url url_;
    bool special_ = false;
    State state_ = State::scheme_start;
    std::ptrdiff_t pointer_ = 0;
    // NOTE: The Standard has one buffer; the path segment being read is kept
    // apart, already percent-encoded.
    std::u32string buffer_;   // raw code points (scheme, authority, host, port)
    std::string segment_;     // the percent-encoded path segment being read
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

// Runs the state machine until a run leaves the pointer on the EOF code point.
std::optional<Url> UrlParser::run() {
    while (true) {
        if (!step(at(pointer_))) return std::nullopt;
        if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
        ++pointer_;
    }
    return std::move(url_);
}

bool UrlParser::step(char32_t c) {
    switch (state_) {
        // https://url.spec.whatwg.org/#scheme-start-state
        case State::scheme_start:
            if (is_ascii_alpha(c)) {
                buffer_.push_back(ascii_lower(c));
                state_ = State::scheme;
            } else {
                state_ = State::no_scheme;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#scheme-state
        case State::scheme:
            if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
                buffer_.push_back(ascii_lower(c));
                return true;
            }
            if (c == ':') {
                std::string scheme;
                for (char32_t s : buffer_) scheme.push_back(static_cast<char>(s));
                set_scheme(std::move(scheme));
                buffer_.clear();
                if (url_.scheme_ == "file") {
                    state_ = State::file;
                } else if (special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
                    state_ = State::special_relative_or_authority;
                } else if (special_) {
                    state_ = State::special_authority_slashes;
                } else if (at(pointer_ + 1) == '/') {
                    state_ = State::path_or_authority;
                    ++pointer_;
                } else {
                    url_.opaque_path_ = true;
                    url_.path_.assign(1, std::string());
                    state_ = State::opaque_path;
                }
                return true;
            }
            // Start over from the first code point (the loop adds 1).
            buffer_.clear();
            state_ = State::no_scheme;
            pointer_ = -1;
            return true;

        // https://url.spec.whatwg.org/#no-scheme-state
        case State::no_scheme:
            if (base_ == nullptr || (base_->opaque_path_ && c != '#')) return false;
            if (base_->opaque_path_ && c == '#') {
                set_scheme(base_->scheme_);
                url_.path_ = base_->path_;
                url_.opaque_path_ = true;
                url_.query_ = base_->query_;
                url_.fragment_ = std::string();
                state_ = State::fragment;
            } else if (base_->scheme_ != "file") {
                state_ = State::relative;
                --pointer_;
            } else {
                state_ = State::file;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#special-relative-or-authority-state
        case State::special_relative_or_authority:
            if (c == '/' && at(pointer_ + 1) == '/') {
                state_ = State::special_authority_ignore_slashes;
                ++pointer_;
            } else {
                state_ = State::relative;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#path-or-authority-state
        case State::path_or_authority:
            if (c == '/') {
                state_ = State::authority;
            } else {
                state_ = State::path;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#relative-state
        case State::relative:
            set_scheme(base_->scheme_);
            if (c == '/' || (special_ && c == '\\')) {
                state_ = State::relative_slash;
                return true;
            }
            copy_authority_from_base();
            url_.path_ = base_->path_;
            url_.query_ = base_->query_;
            if (!start_query_or_fragment(c) && c != eof) {
                url_.query_.reset();
                shorten_path();
                state_ = State::path;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#relative-slash-state
        case State::relative_slash:
            if (special_ && (c == '/' || c == '\\')) {
                state_ = State::special_authority_ignore_slashes;
            } else if (c == '/') {
                state_ = State::authority;
            } else {
                copy_authority_from_base();
                state_ = State::path;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#special-authority-slashes-state
        case State::special_authority_slashes:
            if (c == '/' && at(pointer_ + 1) == '/') {
                ++pointer_;
            } else {
                --pointer_;
            }
            state_ = State::special_authority_ignore_slashes;
            return true;

        // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
        case State::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                state_ = State::authority;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#authority-state
        case State::authority:
            if (c == '@') {
                if (at_sign_seen_) buffer_.insert(0, U"%40");
                at_sign_seen_ = true;
                for (char32_t code_point : buffer_) {
                    if (code_point == ':' && !password_token_seen_) {
                        password_token_seen_ = true;
                        continue;
                    }
                    percent_encode(password_token_seen_ ? url_.password_ : url_.username_, code_point,
                                   EncodeSet::userinfo);
                }
                buffer_.clear();
            } else if (is_separator(c)) {
                if (at_sign_seen_ && buffer_.empty()) return false;
                pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
                buffer_.clear();
                state_ = State::host;
            } else {
                buffer_.push_back(c);
            }
            return true;

        // https://url.spec.whatwg.org/#host-state
        case State::host:
            if (c == ':' && !inside_brackets_) {
                if (buffer_.empty()) return false;
                auto host = parse_host(buffer_, !special_);
                if (!host) return false;
                url_.host_ = std::move(host);
                buffer_.clear();
                state_ = State::port;
            } else if (is_separator(c)) {
                --pointer_;
                if (special_ && buffer_.empty()) return false;
                auto host = parse_host(buffer_, !special_);
                if (!host) return false;
                url_.host_ = std::move(host);
                buffer_.clear();
                state_ = State::path_start;
            } else {
                if (c == '[') inside_brackets_ = true;
                if (c == ']') inside_brackets_ = false;
                buffer_.push_back(c);
            }
            return true;

        // https://url.spec.whatwg.org/#port-state
        case State::port:
            if (is_ascii_digit(c)) {
                buffer_.push_back(c);
                return true;
            }
            if (is_separator(c)) {
                if (!buffer_.empty()) {
                    // NOTE: Refused as soon as the value read so far exceeds
                    // 65535, which also keeps it from overflowing.
                    std::uint32_t port = 0;
                    for (char32_t digit : buffer_) {
                        port = port * 10 + (digit - '0');
                        if (port > 65535) return false;
                    }
                    const auto value = static_cast<std::uint16_t>(port);
                    if (default_port(url_.scheme_) == value) {
                        url_.port_.reset();
                    } else {
                        url_.port_ = value;
                    }
                    buffer_.clear();
                }
                state_ = State::path_start;
                --pointer_;
                return true;
            }
            return false;

        // https://url.spec.whatwg.org/#file-state
        case State::file:
            set_scheme("file");
            url_.host_ = std::string();
            if (c == '/' || c == '\\') {
                state_ = State::file_slash;
            } else if (base_ != nullptr && base_->scheme_ == "file") {
                url_.host_ = base_->host_;
                url_.path_ = base_->path_;
                url_.query_ = base_->query_;
                if (!start_query_or_fragment(c) && c != eof) {
                    url_.query_.reset();
                    if (!starts_with_windows_drive_letter(rest_from_pointer())) {
                        shorten_path();
                    } else {
                        url_.path_.clear();
                    }
                    state_ = State::path;
                    --pointer_;
                }
            } else {
                state_ = State::path;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#file-slash-state
        case State::file_slash:
            if (c == '/' || c == '\\') {
                state_ = State::file_host;
            } else {
                if (base_ != nullptr && base_->scheme_ == "file") {
                    url_.host_ = base_->host_;
                    if (!starts_with_windows_drive_letter(rest_from_pointer()) && !base_->path_.empty() &&
                        is_normalized_windows_drive_letter(base_->path_[0])) {
                        url_.path_.push_back(base_->path_[0]);
                    }
                }
                state_ = State::path;
                --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#file-host-state
        case State::file_host:
            if (c == eof || c == '/' || c == '\\' || c == '?' || c == '#') {
                --pointer_;
                if (is_windows_drive_letter(buffer_, false)) {
                    // The buffer is kept: it becomes the first path segment.
                    state_ = State::path;
                } else if (buffer_.empty()) {
                    url_.host_ = std::string();
                    state_ = State::path_start;
                } else {
                    auto host = parse_host(buffer_, false);
                    if (!host) return false;
                    if (*host == "localhost") host->clear();
                    url_.host_ = std::move(host);
                    buffer_.clear();
                    state_ = State::path_start;
                }
            } else {
                buffer_.push_back(c);
            }
            return true;

        // https://url.spec.whatwg.org/#path-start-state
        case State::path_start:
            if (special_) {
                state_ = State::path;
                if (c != '/' && c != '\\') --pointer_;
            } else if (!start_query_or_fragment(c) && c != eof) {
                state_ = State::path;
                if (c != '/') --pointer_;
            }
            return true;

        // https://url.spec.whatwg.org/#path-state
        case State::path:
            if (!buffer_.empty()) {
                // Left by the file host state: a drive letter read as a host.
                for (char32_t b : buffer_) percent_encode(segment_, b, EncodeSet::path);
                buffer_.clear();
            }
            if (is_separator(c)) {
                const bool slash = c == '/' || (special_ && c == '\\');
                if (is_double_dot_segment(segment_)) {
                    shorten_path();
                    if (!slash) url_.path_.emplace_back();
                } else if (is_single_dot_segment(segment_)) {
                    if (!slash) url_.path_.emplace_back();
                } else {
                    // NOTE: The Windows drive letter test runs on the encoded
                    // segment: none of its code points is in the path set.
                    if (url_.scheme_ == "file" && url_.path_.empty() && segment_.size() == 2 &&
                        is_ascii_alpha(static_cast<unsigned char>(segment_[0])) &&
                        (segment_[1] == ':' || segment_[1] == '|')) {
                        segment_[1] = ':';
                    }
                    url_.path_.push_back(segment_);
                }
                segment_.clear();
                start_query_or_fragment(c);
            } else {
                percent_encode(segment_, c, EncodeSet::path);
            }
            return true;

        // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
        case State::opaque_path:
            // NOTE: A space is kept as is, also before '?' or '#' where the
            // Standard now writes "%20": the web-platform-tests data in
            // tests/data still expects the space.
            if (!start_query_or_fragment(c) && c != eof) {
                percent_encode(url_.path_[0], c, EncodeSet::c0_control);
            }
            return true;

        // https://url.spec.whatwg.org/#query-state
        case State::query:
            // NOTE: With UTF-8 the only encoding, each code point is encoded as
            // it comes instead of through a buffer at the end.
            if (c == '#') {
                url_.fragment_ = std::string();
                state_ = State::fragment;
            } else if (c != eof) {
                percent_encode(*url_.query_, c, special_ ? EncodeSet::special_query : EncodeSet::query);
            }
            return true;

        // https://url.spec.whatwg.org/#fragment-state
        case State::fragment:
            if (c != eof) percent_encode(*url_.fragment_, c, EncodeSet::fragment);
            return true;
    }
    return true;
}

// NOTE: prepare_input() runs the first steps of the basic URL parser (leading
// and trailing C0 control or space, then ASCII tab or newline, removed).
std::optional<Url> Url::parse(std::string_view input, const Url* base) {
    UrlParser parser(url_detail::prepare_input(input), base);
    return parser.run();
}

}  // namespace vorn::core
