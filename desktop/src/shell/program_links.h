#pragma once
// Links of the program's scheme ("vorn-agenda://open?path=/agenda/notes/"):
// given at launch, handed over by a second launch, or delivered as new-link
// events. A link only ever names an app page of the active server.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app.h"

namespace vorn::shell {

// The platform path a link names (its first "path" query value, decoded), or
// nothing when the link is not a valid program link.
std::optional<std::string> deep_link_path(std::string_view link);

// Opens the link's page in "main"; a link without a page, or a page that
// cannot be opened, brings the local window forward instead.
void open_link(fw::App& app, std::string_view link);

// The single-instance callback: the arguments of a second launch, program
// path first. The working directory is not used.
void handle_second_instance(fw::App& app, std::vector<std::string> args, std::string cwd);

// The link facility's new-link event: a JSON array of addresses. Anything
// else does nothing at all.
void handle_deep_link_event(fw::App& app, const std::string& payload);

}  // namespace vorn::shell
