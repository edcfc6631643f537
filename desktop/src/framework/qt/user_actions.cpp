#include "framework/qt/user_actions.h"

#include <memory>

#include <QPointer>
#include <QVariantList>
#include <QWebEnginePage>

#include "framework/qt/guarded_call.h"

namespace vorn::fw::qt {

namespace {

constexpr const char* REPORT_FUNCTION = "__vornUserActions";

}  // namespace

QString user_actions_script() {
    // Presses only, once each (not a key's repeats): a pointer's press
    // covers the mouse, touch and the pen. An action is current for as long
    // as the engine's own transient activation lasts.
    return QStringLiteral(R"JS((() => {
  const name = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join('-');
  let actions = 0;
  let last = -Infinity;
  const acted = (event) => {
    if (!event.isTrusted || event.repeat) return;
    actions += 1;
    last = performance.now();
  };
  addEventListener('pointerdown', acted, true);
  addEventListener('keydown', acted, true);
  globalThis.%1 = () => [name, actions, performance.now() - last <= %2];
})();
)JS")
        .arg(QLatin1String(REPORT_FUNCTION))
        .arg(USER_ACTION_LIFESPAN_MS);
}

std::optional<UserActionReport> read_user_action_report(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList values = answer.toList();
    if (values.size() != 3 || values[0].typeId() != QMetaType::QString || values[2].typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    bool number = false;
    const double actions = values[1].toDouble(&number);
    if (!number || !(actions >= 0)) return std::nullopt;
    return UserActionReport{values[0].toString().toStdString(), static_cast<std::uint64_t>(actions),
                            values[2].toBool()};
}

bool UserActions::take(const UserActionReport& report) {
    // A new document counts from zero.
    if (report.document != document_) {
        document_ = report.document;
        used_ = 0;
    }
    if (!report.current || report.actions <= used_) return false;
    used_ = report.actions;
    return true;
}

void UserActions::once(QWebEnginePage& page, std::function<void()> hand_over) {
    const QString question =
        QStringLiteral("typeof %1 === 'function' ? %1() : null").arg(QLatin1String(REPORT_FUNCTION));
    QPointer<QWebEnginePage> guard(&page);
    auto run = std::make_shared<std::function<void()>>(std::move(hand_over));
    page.runJavaScript(question, USER_ACTIONS_WORLD, [this, guard, run](const QVariant& answer) {
        if (!guard) return;
        const std::optional<UserActionReport> report = read_user_action_report(answer);
        if (report && take(*report)) call_guarded(*run);
    });
}

}  // namespace vorn::fw::qt
