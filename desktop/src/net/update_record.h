#pragma once
// The update facility's description of one available update.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/url.h"

namespace vorn::net {

// How the installer is started.
struct InstallSettings {
    enum class Mode { Passive, Quiet, BasicUi };
    Mode mode = Mode::Passive;
    std::vector<std::string> installer_args;
    bool relaunch = true;
    // The application's own command-line arguments after its program name.
    std::vector<std::string> program_args;
};

struct UpdateRecord {
    std::string announced_version;  // normal text form of a semantic version, no leading "v"
    std::string current_version;
    std::optional<std::string> notes;
    std::optional<std::string> publication_date;  // RFC 3339 text of the answer's pub_date
    core::Url download_url;
    std::string signature;
    std::vector<std::pair<std::string, std::string>> download_headers;
    std::optional<std::chrono::milliseconds> download_time_limit;
    InstallSettings install;
};

}  // namespace vorn::net
