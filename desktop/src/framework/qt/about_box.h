#pragma once
// The About item's box, in French: the product's name and version, and the
// window's icon when it has one.

#include <string>

class QIcon;
class QMessageBox;
class QWidget;

namespace vorn::fw::qt {

// A box owned by `parent` and deleted when closed; the caller shows it.
QMessageBox* about_box(const std::string& product_name, const std::string& version, const QIcon& icon,
                       QWidget* parent);

}  // namespace vorn::fw::qt
