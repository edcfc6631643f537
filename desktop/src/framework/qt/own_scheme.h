#pragma once
// The application's own origin, vorn://<host>/<path>, served from the
// application context.

#include <functional>
#include <string_view>

#include <QWebEngineUrlSchemeHandler>

#include "core/result.h"
#include "framework/application.h"

namespace vorn::fw::qt {

inline constexpr const char* OWN_SCHEME = "vorn";

// Before the QApplication exists: the scheme takes hosts, is a secure
// context, is local (pages of the web cannot load or navigate to it) and
// answers CORS requests of its own pages (module scripts). Qt 6.4 offers no
// Fetch API for custom schemes.
void register_own_scheme();

class OwnSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using Serve = std::function<core::Result<OwnOriginResponse>(std::string_view request_path)>;
    OwnSchemeHandler(Serve serve, QObject* parent) : QWebEngineUrlSchemeHandler(parent), serve_(std::move(serve)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    Serve serve_;
};

}  // namespace vorn::fw::qt
