#include "framework/qt/page_bridge.h"

#include <QFile>

#include "framework/qt/qt_app.h"
#include "framework/qt/qt_window.h"

namespace vorn::fw::qt {

PageBridge::PageBridge(QtApp& app, std::weak_ptr<QtWindow> window, QObject* parent)
    : QObject(parent), app_(app), window_(std::move(window)) {}

void PageBridge::invoke(const QString& id, const QString& command, const QString& args_json) {
    std::shared_ptr<QtWindow> window = window_.lock();
    if (!window) return;
    app_.dispatch_command(window, id.toStdString(), command.toStdString(), args_json.toStdString());
}

namespace {

// The client half. `transport` is captured before any page script runs; the
// channel's answers are matched by id, so an answer meant for an earlier
// document of the page finds nothing here and is ignored.
constexpr const char* CLIENT = R"JS(
  var pending = new Map();
  var waiting = [];
  var bridge = null;
  var serial = 0;
  var prefix = (function () {
    var bytes = new Uint32Array(2);
    crypto.getRandomValues(bytes);
    return bytes[0].toString(36) + bytes[1].toString(36) + '-';
  })();

  function answer(id, ok, payload) {
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) { call.reject(payload); return; }
    var value;
    try { value = JSON.parse(payload); } catch (error) { call.reject(String(error)); return; }
    call.resolve(value);
  }

  function send(call) { bridge.invoke(call[0], call[1], call[2]); }

  function connect(attempt) {
    var transport = window.qt && window.qt.webChannelTransport;
    if (!transport) {
      if (attempt < 100) setTimeout(function () { connect(attempt + 1); }, 20);
      return;
    }
    new QWebChannel(transport, function (channel) {
      bridge = channel.objects[BRIDGE_NAME];
      bridge.answered.connect(answer);
      var queued = waiting;
      waiting = [];
      queued.forEach(send);
    });
  }

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var text;
      try {
        text = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        reject(String(error));
        return;
      }
      if (text === undefined) text = 'null';
      var id = prefix + (++serial);
      pending.set(id, { resolve: resolve, reject: reject });
      var call = [id, String(command), text];
      if (bridge) send(call); else waiting.push(call);
    });
  }

  Object.defineProperty(window, '__VORN__', { value: Object.freeze({ invoke: invoke }), enumerable: true });
  connect(0);
)JS";

}  // namespace

QString page_api_script() {
    QFile channel_js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channel_js.open(QIODevice::ReadOnly)) return {};
    const QString channel_source = QString::fromUtf8(channel_js.readAll());
    if (channel_source.isEmpty()) return {};
    QString client = QString::fromUtf8(CLIENT);
    client.replace(QStringLiteral("BRIDGE_NAME"), QStringLiteral("'%1'").arg(QString::fromLatin1(PAGE_BRIDGE_NAME)));
    // One function scope: QWebChannel stays private to the script, and a
    // frame never gets the API (the script is also added to top frames only).
    return QStringLiteral("(function () {\n'use strict';\nif (window.top !== window || window.__VORN__) return;\n") +
           channel_source + QStringLiteral("\n") + client + QStringLiteral("})();\n");
}

}  // namespace vorn::fw::qt
