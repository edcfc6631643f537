// URL serialisation, the getters of the URL API, origins and the setters.

#include "core/url.h"
#include "core/url_internal.h"

namespace vorn::core {

// https://url.spec.whatwg.org/#url-path-serializer
std::string Url::path() const {
    // An opaque path keeps its whole text in the first segment. Otherwise each segment is written
    // with a leading '/', so {"a", "b"} gives "/a/b" and an empty list gives "".
    if (opaque_path_) return path_.empty() ? std::string() : path_[0];
    std::string out;
    for (const std::string& segment : path_) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href() const {
    // The credentials appear only when one of them is non-empty, and the ':' only when the
    // password is. With username "u", an empty password and host "h", this writes "u@h".
    std::string out = scheme_;
    out.push_back(':');
    if (host_) {
        out += "//";
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) {
                out.push_back(':');
                out += password_;
            }
            out.push_back('@');
        }
        out += *host_;
        if (port_) {
            out.push_back(':');
            out += std::to_string(*port_);
        }
    } else if (!opaque_path_ && path_.size() > 1 && path_[0].empty()) {
        // Without it, the empty first segment would read back as a host.
        out += "/.";
    }
    out += path();
    // A present but empty query still writes a bare '?', whereas search() returns "" for it.
    if (query_) {
        out.push_back('?');
        out += *query_;
    }
    if (fragment_) {
        out.push_back('#');
        out += *fragment_;
    }
    return out;
}

// https://url.spec.whatwg.org/#is-special
bool Url::is_special() const { return url_detail::is_special_scheme(scheme_); }

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const {
    std::string out = scheme_;
    out.push_back(':');
    return out;
}

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host_port() const {
    if (!host_) return std::string();
    std::string out = *host_;
    if (port_) {
        out.push_back(':');
        out += std::to_string(*port_);
    }
    return out;
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string Url::hostname() const { return host_ ? *host_ : std::string(); }

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port_text() const { return port_ ? std::to_string(*port_) : std::string(); }

// https://url.spec.whatwg.org/#dom-url-pathname
std::string Url::pathname() const { return path(); }

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
    // An empty query gives "", the same as an absent one.
    if (!query_ || query_->empty()) return std::string();
    std::string out = "?";
    out += *query_;
    return out;
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
    if (!fragment_ || fragment_->empty()) return std::string();
    std::string out = "#";
    out += *fragment_;
    return out;
}

// Leaves one empty segment, so path() gives "/" and the path is no longer opaque.
void Url::set_path_root() {
    opaque_path_ = false;
    path_.assign(1, std::string());
}

// https://url.spec.whatwg.org/#concept-url-origin
// NOTE: No blob URL entry is kept, and a "file" URL has an opaque origin, so a
// "blob" URL takes the origin of the http(s) URL in its path, or an opaque one.
Origin Url::origin() const {
    if (scheme_ == "blob") {
        // Reads the blob URL's path text as a URL of its own and takes its origin only when it is
        // http or https.
        const auto inner = parse(path());
        if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
        return Origin{};
    }
    // Any other scheme, "file" included, gets a default-constructed Origin.
    if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" || scheme_ == "ftp") {
        Origin origin;
        origin.opaque = false;
        origin.scheme = scheme_;
        // A URL without a host gets an empty host string here.
        origin.host = host_.value_or(std::string());
        origin.port = port_;
        return origin;
    }
    return Origin{};
}

std::string Origin::serialize() const {
    if (opaque) return "null";
    std::string out = scheme;
    out += "://";
    out += host;
    if (port) {
        out.push_back(':');
        out += std::to_string(*port);
    }
    return out;
}

bool same_origin(const Origin& a, const Origin& b) {
    // An opaque origin never matches, not even itself, so same_origin(o, o) is false whenever o is
    // opaque.
    if (a.opaque || b.opaque) return false;
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace vorn::core
