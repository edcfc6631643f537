/*
 * Fills one AppContext from the build-time constants declared in app_context.h and from the
 * embedded asset table. run_application builds it once into a function-local static and reads it
 * for the whole run.
 */
#include "context/app_context.h"

namespace vorn::context {

AppContext build_app_context() {
    AppContext context;
    context.product_name = std::string(PRODUCT_NAME);
    context.version = std::string(APP_VERSION);
    context.identifier = std::string(APP_IDENTIFIER);
    context.shell_version = std::string(SHELL_VERSION);
    context.package = PackageInfo{
        .name = std::string(PRODUCT_NAME),
        .version = core::SemanticVersion{.major = 1, .minor = 1, .patch = 0, .pre_release = {}, .build = {}},
        .authors = "VORN",
        .description = "VORN Agenda — agenda, notes et audiences, application desktop dédiée",
        .package_name = "vorn-agenda-desktop",
    };
    context.content_security_policy = std::string(CONTENT_SECURITY_POLICY);
    context.links.schemes = {std::string(LINK_SCHEME)};
    context.updates.endpoints = {};
    context.updates.public_key = std::string(UPDATE_PUBLIC_KEY);
    context.open_server = std::string(OPEN_SERVER);
    // The context keeps a pointer to the table that embedded_assets() returns. The window icon is
    // decompressed here once; a missing or damaged icon leaves it empty and the context is still
    // built.
    context.assets = &embedded_assets();
    context.window_icon_png = embedded_assets().bytes("/assets/app-icon.png").value_or(std::string());
    return context;
}

}  // namespace vorn::context
