/*
 * Sends desktop requests over the session bus and starts the system opener. A notification first
 * asks the server for its capabilities and sends Notify only from the answer's callback, while the
 * launcher badge is a single signal sent at once. Both bus functions fail early when the session
 * bus is not connected, and a notification's delivery is never reported back.
 */
#include "framework/qt/desktop_services.h"

#include <cstdlib>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include "framework/qt/desktop_text.h"

namespace vorn::fw::qt {

namespace {

const QString NOTIFICATIONS_SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString NOTIFICATIONS_PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString NOTIFICATIONS_INTERFACE = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

core::Status send_notification(const NotificationFacility& facility, const std::string& title, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return core::fail("Bus de session indisponible.");
    const QDBusMessage ask = QDBusMessage::createMethodCall(NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH,
                                                            NOTIFICATIONS_INTERFACE, QStringLiteral("GetCapabilities"));
    // The watcher owns itself: it is created without a parent and freed by deleteLater in its own
    // callback. Facility, title and body are captured by value because this function returns
    // before the answer comes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [facility, title, body](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         // Only a server that answers without "body-markup"
                         // gets the text as it is: one that cannot tell may
                         // read markup.
                         const QDBusPendingReply<QStringList> capabilities = *answered;
                         // A failed or malformed reply counts as a server that reads markup, so
                         // the body is escaped.
                         const bool markup = !capabilities.isValid() ||
                                             capabilities.value().contains(QStringLiteral("body-markup"));
                         QDBusMessage call = QDBusMessage::createMethodCall(
                             NOTIFICATIONS_SERVICE, NOTIFICATIONS_PATH, NOTIFICATIONS_INTERFACE, QStringLiteral("Notify"));
                         QVariantMap hints;
                         if (!facility.desktop_entry.empty()) {
                             hints.insert(QStringLiteral("desktop-entry"), QString::fromStdString(facility.desktop_entry));
                         }
                         // Notify's arguments in order: app name, replaced id 0 (a new
                         // notification), icon, summary, body, no actions, hints, and timeout -1
                         // (the server's default).
                         call << QString::fromStdString(facility.app_name) << 0u << QString::fromStdString(facility.icon)
                              << QString::fromStdString(title) << QString::fromStdString(notification_body(body, markup))
                              << QStringList() << hints << -1;
                         (void)QDBusConnection::sessionBus().send(call);
                     });
    // Success here means only that the capabilities request was sent.
    return core::ok();
}

core::Status send_launcher_badge(const std::string& identifier, std::optional<std::int64_t> count) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return core::fail("Bus de session indisponible.");
    // The object path is "/" plus the identifier, with each character other than an ASCII letter
    // or digit, "_" or "/" turned into "/", e.g. "a.b-c" gives "/a/b/c".
    QString object_path = QStringLiteral("/") + QString::fromStdString(identifier);
    for (QChar& c : object_path) {
        if (c != u'/' && !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') c = u'/';
    }
    QDBusMessage signal = QDBusMessage::createSignal(object_path,
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    // Without a count, the badge carries 0 with count-visible false.
    properties.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(count.value_or(0)));
    properties.insert(QStringLiteral("count-visible"), count.has_value());
    signal << QStringLiteral("application://%1.desktop").arg(QString::fromStdString(identifier)) << properties;
    if (!bus.send(signal)) return core::fail("Badge non envoyé : " + bus.lastError().message().toStdString());
    return core::ok();
}

core::Status open_with_xdg_open(const std::string& address) {
    const char* path = std::getenv("PATH");
    // An unset PATH is searched as an empty one, which finds nothing.
    const std::optional<std::filesystem::path> program = find_on_path("xdg-open", path == nullptr ? "" : path);
    if (!program) return core::fail("xdg-open introuvable.");
    if (!QProcess::startDetached(QString::fromStdString(program->string()), {QString::fromStdString(address)})) {
        return core::fail("xdg-open n’a pas pu démarrer.");
    }
    return core::ok();
}

}  // namespace vorn::fw::qt
