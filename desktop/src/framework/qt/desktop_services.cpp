#include "framework/qt/desktop_services.h"

#include <cstdlib>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include "framework/qt/desktop_text.h"

namespace vorn::fw::qt {

core::Status send_notification(const std::string& app_name, const std::string& title, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return core::fail("Bus de session indisponible.");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QString::fromStdString(app_name) << 0u << QString() << QString::fromStdString(title)
         << QString::fromStdString(escape_notification_markup(body)) << QStringList() << QVariantMap() << -1;
    if (!bus.send(call)) return core::fail("Notification non envoyée : " + bus.lastError().message().toStdString());
    return core::ok();
}

core::Status send_launcher_badge(const std::string& identifier, std::optional<std::int64_t> count) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return core::fail("Bus de session indisponible.");
    QString object_path = QStringLiteral("/") + QString::fromStdString(identifier);
    for (QChar& c : object_path) {
        if (c != u'/' && !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') c = u'/';
    }
    QDBusMessage signal = QDBusMessage::createSignal(object_path,
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(count.value_or(0)));
    properties.insert(QStringLiteral("count-visible"), count.has_value());
    signal << QStringLiteral("application://%1.desktop").arg(QString::fromStdString(identifier)) << properties;
    if (!bus.send(signal)) return core::fail("Badge non envoyé : " + bus.lastError().message().toStdString());
    return core::ok();
}

core::Status open_with_xdg_open(const std::string& address) {
    const char* path = std::getenv("PATH");
    const std::optional<std::filesystem::path> program = find_on_path("xdg-open", path == nullptr ? "" : path);
    if (!program) return core::fail("xdg-open introuvable.");
    if (!QProcess::startDetached(QString::fromStdString(program->string()), {QString::fromStdString(address)})) {
        return core::fail("xdg-open n’a pas pu démarrer.");
    }
    return core::ok();
}

}  // namespace vorn::fw::qt
