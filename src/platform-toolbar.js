(function () {
  'use strict';

  // Adds the "Connexion serveur…" link to platform pages: it leads to the
  // reserved settings route, which the desktop shell intercepts to bring its
  // local window forward with the server form open. The page keeps its place.

  var FALLBACK_ROUTE = '/__vorn_desktop_server_settings__';
  var PILL_STYLE =
    'position:fixed;right:12px;bottom:12px;z-index:2000;border:1px solid #cbd0dd;border-radius:20px;' +
    'padding:6px 12px;color:#0b2545;background:#fff;font:600 12px system-ui;text-decoration:none';

  var shell = window.VORNDesktopShell;
  var route =
    shell && typeof shell.settingsRoute === 'string' && shell.settingsRoute !== '' ? shell.settingsRoute : FALLBACK_ROUTE;

  function mount() {
    if (document.getElementById('vorn-desktop-server')) return;
    var panel = document.querySelector('.vorn-app__menu-panel');
    var link = document.createElement('a');
    link.id = 'vorn-desktop-server';
    link.setAttribute('href', route);
    link.textContent = 'Connexion serveur\u2026';
    if (panel) {
      // Just before the panel's last element (usually the sign-out entry); at its end when it has none.
      panel.insertBefore(link, panel.lastElementChild);
      return;
    }
    // A document without a body (an image, an XML file) gets no link.
    if (!document.body) return;
    // Through the style object: a page whose policy refuses inline style
    // attributes still lets its scripts set styles this way.
    link.style.cssText = PILL_STYLE;
    document.body.appendChild(link);
  }

  if (document.readyState === 'complete') {
    mount();
  } else {
    window.addEventListener('load', function onLoad() {
      window.removeEventListener('load', onLoad);
      mount();
    });
  }
})();
