#pragma once
// The local window "settings" (SETTINGS_LABEL): the local screen served on
// the application's own origin.

#include <string_view>

#include "core/url.h"
#include "framework/app.h"
#include "framework/window.h"

namespace vorn::shell {

inline constexpr std::string_view LOCAL_SCHEME = "vorn";
inline constexpr std::string_view LOCAL_HOST = "localhost";
inline constexpr std::string_view LOCAL_SCREEN_URL = "vorn://localhost/index.html";

// True only for the origin the embedded files are served on: scheme "vorn",
// host "localhost", no port. No http(s) alias of it exists, so none passes.
bool is_local_origin(const core::Url& url);

// The local window as setup creates it, its navigation guard installed so
// that it covers the first page too.
fw::WindowSpec local_window_spec(fw::App& app);

}  // namespace vorn::shell
