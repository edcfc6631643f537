/*
 * Shows a notice in one application window by evaluating a script there. The script is a fixed
 * function expression followed by a JSON payload as its single argument, so title, text and label
 * reach the page only as JSON string values. JsonWriter builds the payload with the accept label,
 * the installation route, the text and the title. show_update_banner picks the window: the first
 * that reports being focused, else the first that reports being visible. When there is no accept
 * label, the page script gives the banner only a dismiss button and removes it on its own.
 */
#include "shell/update_banner.h"

#include <memory>
#include <vector>

#include "core/json_writer.h"
#include "shell/navigation.h"

namespace vorn::shell {

namespace {

// Removes an earlier banner, builds the box with inline styles only (the
// page's style sheets are not relied on), sets every text as text content,
// and either wires the accept button to the installation route or removes
// the box after 20 seconds. The timer holds its own box, so it never touches
// a newer banner.
constexpr std::string_view BANNER_SCRIPT_START =
    "(function(d){"
    "var id='vorn-update-banner';"
    "var old=document.getElementById(id);if(old){old.remove();}"
    "var box=document.createElement('div');box.id=id;"
    "box.setAttribute('role','alertdialog');box.setAttribute('aria-live','assertive');"
    "box.style.cssText='position:fixed;right:18px;bottom:18px;z-index:2147483000;max-width:400px;"
    "padding:16px 18px;border-radius:14px;background:#0b2854;color:#fff;"
    "font:14px/1.45 system-ui,-apple-system,\"Segoe UI\",sans-serif;"
    "box-shadow:0 14px 40px rgba(0,0,0,.35);border-left:5px solid #d96a32';"
    "var title=document.createElement('strong');"
    "title.style.cssText='display:block;font-size:15px;margin-bottom:4px';title.textContent=d.title;"
    "var text=document.createElement('div');"
    "text.style.cssText='display:block;white-space:pre-wrap;opacity:.92;max-height:180px;overflow:auto';text.textContent=d.text;"
    "var row=document.createElement('div');"
    "row.style.cssText='display:flex;gap:8px;justify-content:flex-end;margin-top:12px';"
    "function button(label,background){var b=document.createElement('button');b.type='button';"
    "b.textContent=label;b.style.cssText='border:none;border-radius:999px;padding:8px 16px;font:inherit;"
    "font-weight:700;cursor:pointer;color:#fff;background:'+background;return b;}"
    "var offer=typeof d.accept==='string'&&d.accept.length>0;"
    "var dismiss=button(offer?'Plus tard':'Fermer','rgba(255,255,255,.14)');"
    "dismiss.addEventListener('click',function(){box.remove();});row.appendChild(dismiss);"
    "if(offer){var accept=button(d.accept,'#d96a32');"
    "accept.addEventListener('click',function(){accept.disabled=true;"
    "accept.textContent='Préparation…';window.location.href=d.route;});row.appendChild(accept);}"
    "else{setTimeout(function(){if(box.isConnected){box.remove();}},20000);}"
    "box.appendChild(title);box.appendChild(text);box.appendChild(row);"
    "(document.body||document.documentElement).appendChild(box);"
    "})(";

// The first window whose answer to `query` is true.
template <class Query>
std::shared_ptr<fw::Window> first_answering(const std::vector<std::shared_ptr<fw::Window>>& windows, Query query) {
    // Windows are asked in list order, and the first true answer wins. A query that fails is
    // treated like false. An empty list yields nullptr.
    for (const auto& window : windows) {
        core::Result<bool> answer = query(*window);
        if (answer.ok() && *answer) return window;
    }
    return nullptr;
}

}  // namespace

// A missing label is written as null. The script's string-and-non-empty test then gives no accept
// button. An empty label string gets the same result.
std::string update_banner_payload(std::string_view title, std::string_view text,
                                  const std::optional<std::string>& accept) {
    core::JsonWriter json;
    json.begin_object().key("accept");
    if (accept) {
        json.string(*accept);
    } else {
        json.null();
    }
    // The route is always INSTALL_ROUTE. The accept button navigates there, and the settings
    // window's navigation guard turns that route into an installation.
    json.key("route").string(INSTALL_ROUTE).key("text").string(text).key("title").string(title).end_object();
    return json.text();
}

std::string update_banner_script(std::string_view title, std::string_view text,
                                 const std::optional<std::string>& accept) {
    // The fixed prefix ends with "(", so the payload becomes the argument `d`. For example, the
    // result reads ...})({"accept":null,"route":...,"text":...,"title":...});
    return std::string(BANNER_SCRIPT_START) + update_banner_payload(title, text, accept) + ");";
}

void show_update_banner(fw::App& app, std::string_view title, std::string_view text,
                        const std::optional<std::string>& accept) {
    // The window list is taken once, so both passes search the same snapshot.
    const std::vector<std::shared_ptr<fw::Window>> windows = app.windows();
    std::shared_ptr<fw::Window> chosen = first_answering(windows, [](fw::Window& w) { return w.is_focused(); });
    if (!chosen) chosen = first_answering(windows, [](fw::Window& w) { return w.is_visible(); });
    // When no window is focused or visible, the banner is dropped without any report.
    if (!chosen) return;
    (void)chosen->eval(update_banner_script(title, text, accept));
}

}  // namespace vorn::shell
