// The local screen's page script (first form): shows the desktop state that
// the shell answers.
(function () {
  'use strict';

  function showStatus(text) {
    var status = document.querySelector('[data-vd-status]');
    if (status) status.textContent = text;
  }

  function loadState() {
    return window.__VORN__.invoke('desktop_state', {}).then(function (state) {
      showStatus(state.servers.length === 0 ? 'Aucun serveur n’est encore configuré.' : 'Serveur actif : ' + state.active);
      return state;
    }, function (error) {
      showStatus(String(error));
      throw error;
    });
  }

  window.refreshDesktopState = function () { return loadState(); };
  window.showServerSettings = function () { return loadState(); };

  document.addEventListener('DOMContentLoaded', function () { loadState().catch(function () {}); });
})();
