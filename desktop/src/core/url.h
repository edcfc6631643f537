#pragma once
// URL parsing and serialisation by the URL Standard (https://url.spec.whatwg.org/).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::core {

// An origin: a (scheme, host, port) tuple, or opaque.
struct Origin {
    bool opaque = true;
    std::string scheme;               // tuple origins only
    std::string host;                 // serialised host
    std::optional<std::uint16_t> port;  // null when the scheme's default

    // "https://host:port", or "null" for an opaque origin.
    std::string serialize() const;
};

// Equal when both are tuple origins with the same scheme, host and port.
// An opaque origin equals nothing, not even itself.
bool same_origin(const Origin& a, const Origin& b);

class Url {
public:
    // Parses `input` against an optional base URL. nullopt on failure.
    // Input need not be valid UTF-8: each invalid sequence reads as U+FFFD,
    // as a browser decodes UTF-8, and so ends up as "%EF%BF%BD".
    static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

    // The serialisation ("href").
    std::string href() const;

    std::string scheme() const { return scheme_; }           // without ':'
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    // Serialised host; nullopt when the URL has no host (host is null).
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<std::uint16_t>& port() const { return port_; }
    // Serialised path: the opaque path, or "/" joined segments.
    std::string path() const;
    const std::optional<std::string>& query() const { return query_; }       // without '?'
    const std::optional<std::string>& fragment() const { return fragment_; } // without '#'

    bool is_special() const;
    bool has_opaque_path() const { return opaque_path_; }
    Origin origin() const;

    // The getters of the Standard's URL API, as the web sees them.
    std::string protocol() const;   // "https:"
    std::string host_port() const;  // "host:port" ("host" getter)
    std::string hostname() const;
    std::string port_text() const;  // "" or the decimal port
    std::string pathname() const;
    std::string search() const;     // "" or "?query" (empty query gives "")
    std::string hash() const;       // "" or "#fragment"

    // Setters used by the shell to shape server URLs. Query and fragment are
    // stored as given (already percent-encoded, without '?' or '#').
    void set_path_root();                                   // path becomes "/"
    void set_query(std::optional<std::string> query) { query_ = std::move(query); }
    void set_fragment(std::optional<std::string> fragment) { fragment_ = std::move(fragment); }

    friend bool operator==(const Url&, const Url&) = default;

private:
    friend class UrlParser;
    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
    std::vector<std::string> path_;  // segments; one element when opaque
    bool opaque_path_ = false;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// "%XY" with two hexadecimal digits becomes that byte; anything else stays.
std::string percent_decode(std::string_view input);

// application/x-www-form-urlencoded parsing: name/value pairs, in order.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input);

// application/x-www-form-urlencoded serialisation of one name or value.
std::string form_urlencode(std::string_view text);

// https://url.spec.whatwg.org/#concept-domain-to-ascii, but for the forbidden
// domain code point check, which the host parser makes.
// NOTE: Departs from it only where libidn2 cannot follow: a non-ASCII label
// whose ASCII form would exceed 63 octets is refused, and the Bidi rules are
// applied label by label.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

}  // namespace vorn::core
