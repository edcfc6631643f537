#pragma once
// The application context: the fixed description of the application handed
// to the framework when it is built. Every value is fixed when the program is
// built; nothing of it changes while the application runs.

#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.h"
#include "core/semver.h"

namespace vorn::context {

inline constexpr std::string_view PRODUCT_NAME = "VORN Agenda";
// The application identifier: names the configuration directory, the web-view
// data folder and the single-instance lock.
inline constexpr std::string_view APP_IDENTIFIER = "app.vorn.agenda";
// The application's version: the update check compares against it.
inline constexpr std::string_view APP_VERSION = "1.1.0";
// The shell's version, reported by the local commands, the platform pages'
// description object and the discovery probe's user agent.
inline constexpr std::string_view SHELL_VERSION = "1.0.0";
// The program's own URL scheme, for links.
inline constexpr std::string_view LINK_SCHEME = "vorn-agenda";
// The content security policy of the pages served on the application's own
// origin; script-src receives the script hashes when a page is served.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'";

// The built-in public server origin (CMake option VORN_OPEN_SERVER); may be
// empty or white space, which means none.
extern const std::string_view OPEN_SERVER;
// The minisign public key that update packages are signed for (CMake option
// VORN_UPDATE_PUBKEY): base64 of the two-line key file.
extern const std::string_view UPDATE_PUBLIC_KEY;

struct PackageInfo {
    std::string name;
    core::SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// The program's own URL schemes, for links.
struct LinkSchemes {
    std::vector<std::string> schemes;
};

// Where the update check asks and the key that update packages are signed for.
struct UpdateSource {
    std::vector<std::string> endpoints;
    std::string public_key;  // minisign public key, base64 of the key file
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string shell_version;
    PackageInfo package;
    std::string content_security_policy;
    // Every page, platform pages included, receives the page-side API
    // `window.__VORN__`.
    bool global_page_api = true;
    LinkSchemes links;
    UpdateSource updates;
    std::string open_server;
    const AssetTable* assets = nullptr;
    // The application icon (PNG) that windows show; empty when it cannot be
    // read from the asset table.
    std::string window_icon_png;
};

AppContext build_app_context();

}  // namespace vorn::context
