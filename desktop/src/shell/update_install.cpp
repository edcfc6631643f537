#include "shell/update_install.h"

#include <memory>
#include <optional>

#include "context/app_context.h"
#include "framework/application.h"
#include "net/pending.h"
#include "net/update_install.h"
#include "shell/update_banner.h"
#include "shell/update_check.h"

namespace vorn::shell {

std::string install_failure_text(std::string_view description) {
    return "La mise à jour n'a pas pu être installée : " + std::string(description) +
           "\nL'application actuelle reste en place.";
}

void start_install(fw::App& app) {
    fw::App* handle = &app;
    app.spawn([handle] { install_update(*handle); });
}

void install_update(fw::App& app, const net::InstallerStart& start) {
    const std::shared_ptr<net::Pending> pending = app.state<net::Pending>();
    if (!pending) return;
    std::optional<net::UpdateRecord> record = pending->take();
    // A second press, a press in another window or after a failure.
    if (!record) return;

    show_update_banner(app, found_update_title(), INSTALL_PROGRESS_TEXT, std::nullopt);
    const std::shared_ptr<fw::UpdateFacility> facility = app.state<fw::UpdateFacility>();
    const core::Status installed = facility ? net::download_and_install(*record, facility->public_key, {}, start)
                                            : core::fail("the update facility is not available");
    // The installer has started and waits for this process: the application
    // ends through its normal exit on the event loop, which closes the pages
    // and the web profile (what the engine still holds is written), status 0.
    if (installed) return app.quit();
    show_update_banner(app, std::string(context::PRODUCT_NAME), install_failure_text(installed.error()), std::nullopt);
}

}  // namespace vorn::shell
