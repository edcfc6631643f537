/*
 * Answers requests on the application's own origin from the embedded asset table. serve_own_origin
 * normalizes the request path, tries a fixed list of candidate paths, and decompresses the entry
 * it finds; for an HTML page it builds a per-page policy with page_policy and embeds it with
 * with_policy_meta. The policy is rebuilt on every request from the configured policy and the
 * table's script hashes. The helpers parse a policy only far enough to split it on semicolons and
 * white space.
 */
#include "context/own_origin.h"

#include <cctype>

#include "core/text.h"
#include "core/url.h"

namespace vorn::context {

namespace {

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The directive's name: its first token, lower-cased.
std::string directive_name(std::string_view directive) {
    std::string name;
    for (char c : directive) {
        // Stops at the first white space, so "Script-SRC 'self'" gives "script-src".
        if (std::isspace(static_cast<unsigned char>(c))) break;
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return name;
}

// Compares whole white-space-separated tokens, so "'self'" is not found inside a longer token; the
// directive name is one of the tokens but never equals a quoted source.
bool has_source(std::string_view directive, std::string_view source) {
    std::size_t pos = 0;
    while (pos < directive.size()) {
        while (pos < directive.size() && std::isspace(static_cast<unsigned char>(directive[pos]))) ++pos;
        std::size_t end = pos;
        while (end < directive.size() && !std::isspace(static_cast<unsigned char>(directive[end]))) ++end;
        if (directive.substr(pos, end - pos) == source) return true;
        pos = end;
    }
    return false;
}

std::string script_src(std::string directive, const std::vector<std::string>& script_hashes) {
    // Example: "script-src 'unsafe-inline'" with hashes h1 and h2 becomes "script-src
    // 'unsafe-inline' 'self' h1 h2".
    if (!has_source(directive, "'self'")) directive += " 'self'";
    for (const std::string& hash : script_hashes) directive += " " + hash;
    return directive;
}

// Where the start tag `<name` (followed by white space, "/" or ">") ends, or npos.
std::size_t after_start_tag(std::string_view html, std::string_view name) {
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1)) {
        const std::size_t end_of_name = pos + 1 + name.size();
        // A name running up to the end of the text cannot be followed by a delimiter, so it is
        // skipped. The comparison ignores case, so "<HEAD>" matches too.
        if (end_of_name >= html.size() || !core::equals_ascii_ignoring_case(html.substr(pos + 1, name.size()), name)) continue;
        const char next = html[end_of_name];
        // Example: "<head lang=x>" matches on the space and yields the index just past its '>',
        // while "<header>" is skipped because 'e' is not a delimiter.
        if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next))) continue;
        const std::size_t close = html.find('>', end_of_name);
        // A matching tag with no closing '>' ends the search with npos; later tags are not tried.
        return close == std::string_view::npos ? std::string_view::npos : close + 1;
    }
    return std::string_view::npos;
}

// Escapes only what could end the double-quoted content attribute or open markup; single quotes in
// the policy stay as they are.
std::string attribute_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string page_policy(std::string_view policy, const std::vector<std::string>& script_hashes) {
    std::vector<std::string> directives;
    bool script_src_seen = false;
    std::size_t pos = 0;
    // The test uses <= so the piece after the last ';' is read. An empty piece, as after a
    // trailing "a;" or for an empty policy, is dropped by the empty check below.
    while (pos <= policy.size()) {
        std::size_t end = policy.find(';', pos);
        if (end == std::string_view::npos) end = policy.size();
        const std::string_view directive = trim_ascii(policy.substr(pos, end - pos));
        pos = end + 1;
        if (directive.empty()) continue;
        // Only the first script-src counts for the browser, so only it is extended.
        if (!script_src_seen && directive_name(directive) == "script-src") {
            script_src_seen = true;
            directives.push_back(script_src(std::string(directive), script_hashes));
        } else {
            directives.emplace_back(directive);
        }
    }
    // Example: "default-src 'self'" with hash h1 becomes "default-src 'self'; script-src 'self'
    // h1", and an empty policy gives "script-src 'self' h1".
    if (!script_src_seen) directives.push_back(script_src("script-src", script_hashes));
    std::string joined;
    for (const std::string& directive : directives) {
        if (!joined.empty()) joined += "; ";
        joined += directive;
    }
    return joined;
}

std::string with_policy_meta(std::string_view html, std::string_view policy) {
    const std::string meta =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" + attribute_escape(policy) + "\">";
    // Falls back from <head> to <html> to the doctype. With none of them the element goes at
    // offset 0, before all of the document.
    std::size_t at = after_start_tag(html, "head");
    if (at == std::string_view::npos) at = after_start_tag(html, "html");
    if (at == std::string_view::npos) at = after_start_tag(html, "!doctype");
    if (at == std::string_view::npos) at = 0;
    std::string out;
    out.reserve(html.size() + meta.size());
    out.append(html.substr(0, at));
    out.append(meta);
    out.append(html.substr(at));
    return out;
}

std::string_view content_type_for(std::string_view path) {
    if (ends_with(path, ".html")) return "text/html";
    if (ends_with(path, ".js")) return "text/javascript";
    if (ends_with(path, ".css")) return "text/css";
    if (ends_with(path, ".png")) return "image/png";
    return "application/octet-stream";
}

core::Result<OwnOriginResponse> serve_own_origin(const AssetTable& table, std::string_view policy,
                                                     std::string_view raw_path) {
    std::string_view stripped = raw_path;
    // Example: raw "/" becomes "", then "index.html" below, and is looked up as "/index.html".
    // Only the one trailing "/" is stripped, and it is stripped before decoding, so an encoded
    // "%2F" at the end survives.
    if (!stripped.empty() && stripped.back() == '/') stripped.remove_suffix(1);
    std::string path = core::percent_decode(stripped);
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }

    const AssetEntry* entry = nullptr;
    // Example: "/notes" tries "/notes", "/notes.html", "/notes/index.html", and last
    // "/index.html", so any path without a file of its own gets the main page.
    for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                         std::string("/index.html")}) {
        entry = table.find(candidate);
        if (entry != nullptr) break;
    }
    // Reached only when the table holds no "/index.html" either.
    if (entry == nullptr) return core::fail("Fichier introuvable : /index.html.");

    std::optional<std::string> body = AssetTable::decompress(*entry);
    if (!body) return core::fail("Fichier illisible : " + std::string(entry->path) + ".");

    OwnOriginResponse response;
    response.content_type = std::string(content_type_for(entry->path));
    // Goes by the path of the entry found, not the request path, so a fallback to "/index.html"
    // still carries the page policy and that page's script hashes.
    if (ends_with(entry->path, ".html")) {
        std::string header = page_policy(policy, table.script_hashes(entry->path));
        response.body = with_policy_meta(*body, header);
        response.content_security_policy = std::move(header);
    } else {
        response.body = std::move(*body);
    }
    return response;
}

}  // namespace vorn::context
