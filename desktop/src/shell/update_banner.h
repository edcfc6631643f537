#pragma once
// The update banner: a small notice over the page of one application window,
// with an optional accept button that navigates to the installation route.

#include <optional>
#include <string>
#include <string_view>

#include "framework/app.h"

namespace vorn::shell {

// The payload, compact JSON with its members in this order: `accept` (the
// label or null), `route` (the installation route), `text`, `title`.
std::string update_banner_payload(std::string_view title, std::string_view text,
                                  const std::optional<std::string>& accept);

// The fixed banner script called with the payload.
std::string update_banner_script(std::string_view title, std::string_view text,
                                 const std::optional<std::string>& accept);

// Shows the banner in the first window that answers that it is focused, else
// in the first that answers that it is visible (a query that fails counts as
// no), else nowhere. Reports nothing; a refused evaluation is dropped.
void show_update_banner(fw::App& app, std::string_view title, std::string_view text,
                        const std::optional<std::string>& accept);

}  // namespace vorn::shell
