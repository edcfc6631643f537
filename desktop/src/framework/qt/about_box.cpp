/*
 * Builds, without showing it, a French information box naming the product and its version, with
 * the icon at 64 by 64 when one is given.
 */
#include "framework/qt/about_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QString>

namespace vorn::fw::qt {

QMessageBox* about_box(const std::string& product_name, const std::string& version, const QIcon& icon,
                       QWidget* parent) {
    const QString product = QString::fromStdString(product_name);
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("À propos de %1").arg(product),
                                QStringLiteral("%1\nVersion %2").arg(product, QString::fromStdString(version)),
                                QMessageBox::Ok, parent);
    // The button's word is the program's own, not the platform theme's.
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // The box frees itself once closed, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text keeps any < or & in the name or version from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    if (!icon.isNull()) box->setIconPixmap(icon.pixmap(64, 64));
    return box;
}

}  // namespace vorn::fw::qt
