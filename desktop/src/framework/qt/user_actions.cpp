/*
 * Builds the injected script that counts trusted presses, parses its answers, and applies the
 * rules that decide whether a hand-over may run. hand_overs and loads query the page through ask,
 * which drops answers from a destroyed page and any value that is not a report. Those answers feed
 * take and left, which share one window's state: the current document and its used count, a
 * navigation counter, who started the last navigation, the document a program navigation left, and
 * an action carried across a page navigation.
 */
#include "framework/qt/user_actions.h"

#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVariantList>

#include "framework/qt/guarded_call.h"
#include "framework/user_action_keys.h"

namespace vorn::fw::qt {

namespace {

// Globals defined by the script in USER_ACTIONS_WORLD; ask calls REPORT_FUNCTION.
constexpr const char* REPORT_FUNCTION = "__vornUserActions";
constexpr const char* ACTED_FUNCTION = "__vornUserActed";

// A JavaScript number may arrive as any of these variant types; any other type rejects the answer.
bool is_number(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return true;
        default: return false;
    }
}

// NON_ACTION_KEYS as a script's array.
QString non_action_keys() {
    // Compact JSON is also a JavaScript array literal, spliced into the script as %3.
    QJsonArray keys;
    for (std::string_view key : NON_ACTION_KEYS) {
        keys.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    }
    return QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
}

}  // namespace

QWebEngineScript user_actions_script() {
    // Presses only: a pointer's press covers the mouse, touch and the pen; a
    // key's press counts unless it is Escape's or a modifier's alone
    // (user_action_keys.h), and once until the key is released (not its
    // repeats, nor the fresh presses that some display servers send while
    // it is held), and a key still down when the window loses the focus is
    // forgotten, since its release goes elsewhere. The top frame counts; a
    // frame passes its presses on to the top frame, which it reaches when
    // they share an origin.
    const QString source = QStringLiteral(R"JS((() => {
  let acted;
  if (window === top) {
    const name = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join('-');
    let actions = 0;
    let last = null;
    acted = () => {
      actions += 1;
      last = performance.now();
    };
    globalThis.%1 = () => [name, actions, last === null ? null : performance.now() - last];
    globalThis.%2 = acted;
  } else {
    acted = () => {
      try {
        top.%2();
      } catch (error) {
        // another origin's top frame
      }
    };
  }
  const nonActionKeys = new Set(%3);
  const held = new Set();
  addEventListener('pointerdown', (event) => {
    if (event.isTrusted) acted();
  }, true);
  addEventListener('keydown', (event) => {
    if (!event.isTrusted || event.repeat || nonActionKeys.has(event.key)) return;
    const key = event.code || event.key;
    if (held.has(key)) return;
    held.add(key);
    acted();
  }, true);
  addEventListener('keyup', (event) => {
    if (event.isTrusted) held.delete(event.code || event.key);
  }, true);
  addEventListener('blur', (event) => {
    if (event.target === window) held.clear();
  }, true);
})();
)JS")
                               .arg(QLatin1String(REPORT_FUNCTION), QLatin1String(ACTED_FUNCTION), non_action_keys());
    // Injection at document creation registers the capturing listeners before the page's scripts
    // run, and running in sub-frames lets frames forward their presses to the top frame.
    QWebEngineScript script;
    script.setName(QStringLiteral("vorn-user-actions"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(USER_ACTIONS_WORLD);
    script.setRunsOnSubFrames(true);
    return script;
}

// Expects [name, count, age or null]: ["x", 3, 120.5] gives 3 actions and an age of 120.5 ms;
// ["x", 0, null] gives no age.
std::optional<UserActionReport> read_user_action_report(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList values = answer.toList();
    if (values.size() != 3 || values[0].typeId() != QMetaType::QString || !is_number(values[1])) {
        return std::nullopt;
    }
    const double actions = values[1].toDouble();
    // Written as a negation so that NaN is also rejected.
    if (!(actions >= 0)) return std::nullopt;
    UserActionReport report{values[0].toString().toStdString(), static_cast<std::uint64_t>(actions), std::nullopt};
    if (values[2].isNull()) return report;
    if (!is_number(values[2])) return std::nullopt;
    const double age = values[2].toDouble();
    if (!(age >= 0)) return std::nullopt;
    report.age_ms = age;
    return report;
}

NavigationStart navigation_start(QWebEnginePage::NavigationType type) {
    switch (type) {
        case QWebEnginePage::NavigationTypeLinkClicked:
        case QWebEnginePage::NavigationTypeFormSubmitted:
        case QWebEnginePage::NavigationTypeOther: return NavigationStart::Page;
        case QWebEnginePage::NavigationTypeRedirect: return NavigationStart::Redirect;
        case QWebEnginePage::NavigationTypeTyped:
        case QWebEnginePage::NavigationTypeReload:
        case QWebEnginePage::NavigationTypeBackForward: return NavigationStart::Program;
    }
    // Reached only for a value outside the listed enumerators.
    return NavigationStart::Program;
}

// A different document counts as none used. With used_ 2, a report of 3 actions aged 800 ms holds
// an unused action; aged 5200 ms it does not.
bool UserActions::unused_action(const UserActionReport& report) const {
    const std::uint64_t used = report.document == document_ ? used_ : 0;
    return report.actions > used && report.age_ms && *report.age_ms <= USER_ACTION_LIFESPAN_MS;
}

bool UserActions::take(const UserActionReport& report, NavigationStart start, Clock::time_point now) {
    if (!may_hand_over(start)) return false;
    // The server's redirect of the program's navigation, asked of the
    // document that it leaves: no action of that document started it.
    if (start == NavigationStart::Redirect && last_ == NavigationStart::Program && left_ == report.document) {
        return false;
    }
    const bool own = unused_action(report);
    // A new document counts from zero.
    if (report.document != document_) {
        document_ = report.document;
        used_ = 0;
    }
    // Recording the count stops the same action from running a second hand-over, and it also ends
    // any carried action.
    if (own) {
        used_ = report.actions;
        carried_.reset();
        return true;
    }
    // A carried action serves only documents other than the one it came from, only until it
    // expires, and only once.
    if (carried_ && carried_->from != report.document && now <= carried_->until) {
        carried_.reset();
        return true;
    }
    return false;
}

std::optional<std::uint64_t> UserActions::loading(NavigationStart start) {
    // A redirect leaves the counter alone, so the answer still pending keeps its number.
    if (start == NavigationStart::Redirect) return std::nullopt;
    // A new number makes left ignore answers still pending from earlier navigations.
    ++navigation_;
    last_ = start;
    left_.reset();
    carried_.reset();
    return navigation_;
}

void UserActions::left(const UserActionReport& report, std::uint64_t navigation, Clock::time_point now) {
    // Another navigation since: its own answer counts.
    if (navigation != navigation_) return;
    // Remembered so that take refuses a redirect asked of this same document.
    if (last_ == NavigationStart::Program) {
        left_ = report.document;
        return;
    }
    if (!unused_action(report)) return;
    // An action aged 1200 ms leaves 3800 ms, so it is carried until now plus 3800 ms; the used
    // count is not updated here.
    const auto rest = std::chrono::duration<double, std::milli>(USER_ACTION_LIFESPAN_MS - *report.age_ms);
    carried_ = Carried{report.document, now + std::chrono::duration_cast<Clock::duration>(rest)};
}

OncePerUserAction UserActions::hand_overs(QWebEnginePage& page, NavigationStart start) {
    if (!may_hand_over(start)) return [](const std::function<void()>&) {};
    // Becomes null if the page is destroyed before the returned callable runs.
    QPointer<QWebEnginePage> guard(&page);
    return [this, guard, start](std::function<void()> hand_over) {
        if (!guard) return;
        // Held in shared storage so that the answer callback, which std::function must be able to
        // copy, shares one hand-over.
        auto run = std::make_shared<std::function<void()>>(std::move(hand_over));
        ask(*guard, [this, run, start](const UserActionReport& report) {
            // The decision waits for the page's answer and uses the time it arrives.
            if (take(report, start, Clock::now())) call_guarded(*run);
        });
    };
}

void UserActions::loads(QWebEnginePage& page, NavigationStart start) {
    const std::optional<std::uint64_t> navigation = loading(start);
    if (!navigation) return;
    // The number is captured now, so an answer that arrives after a newer navigation is ignored in
    // left.
    ask(page, [this, number = *navigation](const UserActionReport& report) { left(report, number, Clock::now()); });
}

void UserActions::ask(QWebEnginePage& page, std::function<void(const UserActionReport&)> answer) {
    // A document without the script answers null, which read_user_action_report rejects.
    const QString question =
        QStringLiteral("typeof %1 === 'function' ? %1() : null").arg(QLatin1String(REPORT_FUNCTION));
    QPointer<QWebEnginePage> guard(&page);
    page.runJavaScript(question, USER_ACTIONS_WORLD, [guard, answer = std::move(answer)](const QVariant& value) {
        if (!guard) return;
        const std::optional<UserActionReport> report = read_user_action_report(value);
        if (report) answer(*report);
    });
}

}  // namespace vorn::fw::qt
