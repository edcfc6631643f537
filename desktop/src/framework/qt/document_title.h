#pragma once
// The title of a page's document, told apart from the address Qt reports in
// its place.
//
// Qt reports the page's address as its title when the document has none,
// and also from the moment a navigation commits until the new document
// names itself. The history entry of the document keeps its own title only,
// empty when it has none: a reported title counts when that entry holds one.
// Without one, the document has no title once its load has ended (an empty
// title is told), and none yet while it loads (nothing is told).

#include <optional>

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace vorn::fw::qt {

class DocumentTitle final : public QObject {
    Q_OBJECT
public:
    explicit DocumentTitle(QWebEnginePage* page);

signals:
    // The document's own title; empty when it has none.
    void changed(const QString& title);

private:
    QString own_title() const;
    void title_reported();
    void load_ended();
    void tell(const QString& title);

    QWebEnginePage* page_;
    std::optional<QString> told_;
};

}  // namespace vorn::fw::qt
