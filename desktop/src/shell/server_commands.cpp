#include "shell/server_commands.h"

#include "shell/commands.h"

namespace vorn::shell {

bool is_server_command(std::string_view name) {
    return name == "save_server" || name == "probe_server" || name == "check_active";
}

void run_server_command(fw::App& /*app*/, const std::shared_ptr<fw::CommandCall>& call) {
    const std::string& name = call->name();
    if (name == "save_server" || name == "probe_server") {
        if (auto address = fw::string_arg(*call, "address"); !address) return call->reject(address.error());
    }
    if (name == "save_server") {
        if (auto label = fw::optional_string_arg(*call, "label"); !label) return call->reject(label.error());
    }
    if (!call->window()) return call->reject(std::string(ERR_LOCAL_WINDOW_UNAVAILABLE));
    if (auto allowed = require_local_window(*call->window()); !allowed) return call->reject(allowed.error());
    // The discovery probe that these commands run is not built yet: until it
    // is, they are refused as commands the program does not carry out.
    call->reject(fw::unknown_command_error(name));
}

}  // namespace vorn::shell
