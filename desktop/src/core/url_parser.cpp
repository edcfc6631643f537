// The basic URL parser: the state machine of the URL Standard, without the
// state overrides of the setters (nothing here needs them).

#include "core/url.h"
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

bool is_windows_drive_letter(std::u32string_view s, bool normalized) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::u32string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2), false)) return false;
    if (s.size() == 2) return true;
    const char32_t c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equals_ignoring_case(std::string_view a, std::string_view lowercase) {
    if (a.size() != lowercase.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(lowercase[i])) {
            return false;
        }
    }
    return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
           equals_ignoring_case(s, "%2e%2e");
}

}  // namespace

class UrlParser {
public:
    UrlParser(std::u32string input, const Url* base) : input_(std::move(input)), base_(base) {}

    std::optional<Url> run();

private:
    char32_t at(std::ptrdiff_t i) const {
        return i >= 0 && static_cast<std::size_t>(i) < input_.size() ? input_[static_cast<std::size_t>(i)] : eof;
    }
    std::u32string_view rest_from_pointer() const {
        const auto here = static_cast<std::size_t>(pointer_);
        return here <= input_.size() ? std::u32string_view(input_).substr(here) : std::u32string_view();
    }
    bool is_separator(char32_t c) const {
        return c == eof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
    }
    void set_scheme(std::string scheme) {
        url_.scheme_ = std::move(scheme);
        special_ = is_special_scheme(url_.scheme_);
    }
    void shorten_path() {
        auto& path = url_.path_;
        if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
        if (!path.empty()) path.pop_back();
    }
    // "?" starts an empty query and "#" an empty fragment; false for any other c.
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
    std::u32string buffer_;   // raw code points (scheme, authority, host, port)
    std::string segment_;     // the percent-encoded path segment being read
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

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
        case State::scheme_start:
            if (is_ascii_alpha(c)) {
                buffer_.push_back(ascii_lower(c));
                state_ = State::scheme;
            } else {
                state_ = State::no_scheme;
                --pointer_;
            }
            return true;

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
            buffer_.clear();
            state_ = State::no_scheme;
            pointer_ = -1;
            return true;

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

        case State::special_relative_or_authority:
            if (c == '/' && at(pointer_ + 1) == '/') {
                state_ = State::special_authority_ignore_slashes;
                ++pointer_;
            } else {
                state_ = State::relative;
                --pointer_;
            }
            return true;

        case State::path_or_authority:
            if (c == '/') {
                state_ = State::authority;
            } else {
                state_ = State::path;
                --pointer_;
            }
            return true;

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

        case State::special_authority_slashes:
            if (c == '/' && at(pointer_ + 1) == '/') {
                ++pointer_;
            } else {
                --pointer_;
            }
            state_ = State::special_authority_ignore_slashes;
            return true;

        case State::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                state_ = State::authority;
                --pointer_;
            }
            return true;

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

        case State::port:
            if (is_ascii_digit(c)) {
                buffer_.push_back(c);
                return true;
            }
            if (is_separator(c)) {
                if (!buffer_.empty()) {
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

        case State::path_start:
            if (special_) {
                state_ = State::path;
                if (c != '/' && c != '\\') --pointer_;
            } else if (!start_query_or_fragment(c) && c != eof) {
                state_ = State::path;
                if (c != '/') --pointer_;
            }
            return true;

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

        case State::opaque_path:
            if (!start_query_or_fragment(c) && c != eof) {
                percent_encode(url_.path_[0], c, EncodeSet::c0_control);
            }
            return true;

        case State::query:
            if (c == '#') {
                url_.fragment_ = std::string();
                state_ = State::fragment;
            } else if (c != eof) {
                percent_encode(*url_.query_, c, special_ ? EncodeSet::special_query : EncodeSet::query);
            }
            return true;

        case State::fragment:
            if (c != eof) percent_encode(*url_.fragment_, c, EncodeSet::fragment);
            return true;
    }
    return true;
}

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
    UrlParser parser(url_detail::prepare_input(input), base);
    return parser.run();
}

}  // namespace vorn::core
