#pragma once
// The native end of the page-side API `window.__VORN__.invoke(command,
// args)`: one object per page, published on the page's web channel. A call
// carries a per-document id; its answer comes back through `answered`.

#include <memory>

#include <QObject>
#include <QString>

namespace vorn::fw::qt {

class QtApp;
class QtWindow;

class PageBridge final : public QObject {
    Q_OBJECT
public:
    PageBridge(QtApp& app, std::weak_ptr<QtWindow> window, QObject* parent);

    // The page's call: the command name and the arguments as JSON text.
    Q_INVOKABLE void invoke(const QString& id, const QString& command, const QString& args_json);

Q_SIGNALS:
    void answered(const QString& id, bool ok, const QString& payload);

private:
    QtApp& app_;
    std::weak_ptr<QtWindow> window_;
};

// The name the bridge is published under on the channel.
inline constexpr const char* PAGE_BRIDGE_NAME = "vornBridge";

// The script that defines `window.__VORN__` in the top frame of every
// document, before the page's own scripts: Qt's qwebchannel.js, kept private
// to the script, and a client that queues calls until the channel is ready.
// Empty when Qt's qwebchannel.js cannot be read.
QString page_api_script();

}  // namespace vorn::fw::qt
