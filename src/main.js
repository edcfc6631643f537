(function () {
  'use strict';

  // The local screen of the window "settings": start-up with the automatic
  // opening of the platform, the status of the active server with its spaced
  // re-checks, the server drawer and the first-run view. It reaches the shell
  // only through window.__VORN__.invoke and shows every text as text content.

  var LAUNCH_FLAG = 'vorn-agenda-desktop-auto';
  var PUBLIC_LABEL = 'VORN Agenda — compte personnel';
  var STEPS = [
    'Adresse valide et sécurisée (HTTPS)',
    'Serveur Web VORN joignable',
    'Service de données (Backend) disponible',
  ];

  var api = window.__VORN__;
  var invoke = api && typeof api.invoke === 'function' ? api.invoke.bind(api) : null;

  var state = null;
  var autoPending = false;
  var retryTimer = null;
  var countdown = null;
  var retryDelay = 15;
  var openServer = '';
  var drawerFrame = 0;
  var drawerFocusTimer = null;
  var backdropTimer = null;
  // What had the focus when the drawer opened, given it back when it closes.
  var drawerOpener = null;
  // The removal buttons of the drawn server rows, by address, in list order.
  var removeButtons = new Map();

  function $(selector, root) {
    return (root || document).querySelector(selector);
  }

  function $all(selector, root) {
    return Array.prototype.slice.call((root || document).querySelectorAll(selector));
  }

  var body = document.body;
  var resultLine = $('[data-result]');
  var statusBox = $('.vd-status');
  var backdrop = $('.vd-backdrop');
  var drawer = document.getElementById('server-settings');
  var drawerToggle = $('[data-settings-toggle]');
  var serverList = $('[data-server-list]');
  var serverForm = $('[data-server-form]');
  var serverAddress = document.getElementById('server');
  var serverLabel = $('[data-server-label]');
  var probeButton = $('[data-probe]');
  var saveButton = $('[data-test]');
  var drawerDiag = $('[data-diag]');
  var firstForm = $('[data-first-form]');
  var firstAddress = $('[data-first-address]');
  var firstLabel = $('[data-first-label]');
  var firstDiag = $('[data-first-diag]');
  var openDiag = $('[data-open-diag]');
  var openButton = $('[data-open]');
  var autoOpenSwitch = $('[data-auto-open]');
  var offlineHint = $('[data-offline-hint]');
  var offlineButton = $('[data-open-offline]');
  var offlineNever = $('[data-offline-never]');
  var retryIn = $('[data-retry-in]');
  var retrySentence = $('[data-retry-sentence]');

  // ---- Helpers ----

  function call(command, args) {
    return invoke(command, args || {});
  }

  // The text of a refusal: the shell rejects with its French message.
  function refusalText(error) {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  }

  function setText(selector, text) {
    var element = $(selector);
    if (element) element.textContent = text;
  }

  function say(text) {
    resultLine.textContent = text || '';
  }

  function view(name) {
    body.setAttribute('data-view', name);
  }

  function currentView() {
    return body.getAttribute('data-view');
  }

  function hostOf(address) {
    try {
      return new URL(address).host;
    } catch (error) {
      return address;
    }
  }

  function initials(name) {
    var text = String(name || 'V').replace(/[^\p{L}\p{N} ]/gu, ' ').trim();
    var words = text === '' ? [] : text.split(/\s+/).slice(0, 2);
    var letters = words
      .map(function (word) {
        return Array.from(word)[0];
      })
      .join('')
      .toUpperCase();
    return letters || 'V';
  }

  function ago(stamp) {
    if (!stamp) return 'jamais vérifié';
    var seconds = Math.max(0, Date.now() / 1000 - stamp);
    if (seconds < 60) return 'à l’instant';
    if (seconds < 3600) return 'il y a ' + Math.round(seconds / 60) + ' min';
    if (seconds < 86400) return 'il y a ' + Math.round(seconds / 3600) + ' h';
    return new Date(stamp * 1000).toLocaleDateString('fr-FR', { day: 'numeric', month: 'short', year: 'numeric' });
  }

  function active() {
    if (!state || !Array.isArray(state.servers)) return null;
    for (var i = 0; i < state.servers.length; i += 1) {
      if (state.servers[i].url === state.active) return state.servers[i];
    }
    return null;
  }

  function offlineReady() {
    var entry = active();
    return Boolean(entry && entry.last_opened);
  }

  function nameOf(entry) {
    return entry.label || hostOf(entry.url);
  }

  function hasServers() {
    return Boolean(state && Array.isArray(state.servers) && state.servers.length > 0);
  }

  function setDisabled(elements, disabled) {
    elements.forEach(function (element) {
      element.disabled = disabled;
    });
  }

  // A check that nobody waits for: a refusal that escapes it goes to the message line.
  function unattended(promise) {
    promise.catch(function (error) {
      say(refusalText(error));
    });
  }

  function showVersion() {
    setText('[data-version]', 'v' + state.version + ' · ' + state.os);
  }

  // ---- Platform ----

  function openPlatform(target, automatic) {
    return call('open_platform', { target: target }).then(
      function () {
        say(automatic ? 'VORN Agenda ouvert automatiquement. Cette fenêtre reste disponible pour changer de serveur.' : '');
      },
      function (error) {
        say(refusalText(error));
        view('home');
      }
    );
  }

  // ---- Status and re-checks ----

  function stopCountdown() {
    if (countdown !== null) clearInterval(countdown);
    countdown = null;
  }

  // The sentence that announces the re-check shows only while one is pending.
  function cancelRetry() {
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
    stopCountdown();
    retrySentence.hidden = true;
  }

  function setStatus(kind, title, detail) {
    statusBox.setAttribute('data-status', kind);
    setText('[data-status-title]', title);
    setText('[data-status-detail]', detail || '');
    offlineHint.hidden = kind === 'ok' || kind === 'checking';
    var ready = offlineReady();
    offlineButton.hidden = !ready;
    offlineNever.hidden = ready;
  }

  function scheduleRetry() {
    cancelRetry();
    var delay = retryDelay;
    var left = delay;
    retryIn.textContent = 'dans ' + left + ' s';
    retrySentence.hidden = false;
    retryTimer = setTimeout(function () {
      retryTimer = null;
      stopCountdown();
      unattended(checkActive());
    }, delay * 1000);
    countdown = setInterval(function () {
      left -= 1;
      retryIn.textContent = 'dans ' + left + ' s';
    }, 1000);
    retryDelay = Math.min(60, retryDelay * 2);
  }

  function checkActive() {
    cancelRetry();
    setStatus('checking', 'Vérification de la connexion…', hostOf(state.active));
    return call('check_active').then(
      function (diag) {
        if (diag.web_ok && diag.backend_ok) {
          retryDelay = 15;
          // An earlier check's retry may still be pending: nothing is left to retry.
          cancelRetry();
          setStatus('ok', 'Serveur disponible', diag.message);
          return call('desktop_state').then(function (fresh) {
            state = fresh;
            renderHome();
            if (!autoPending) return true;
            autoPending = false;
            return openPlatform('home', true).then(function () {
              return true;
            });
          });
        }
        if (diag.web_ok) {
          setStatus('degraded', 'Service de données indisponible', diag.message);
        } else {
          setStatus('down', navigator.onLine ? 'Serveur injoignable' : 'Ce PC est hors connexion', diag.message);
        }
        scheduleRetry();
        return false;
      },
      function (error) {
        setStatus('down', 'Vérification impossible', refusalText(error));
        return false;
      }
    );
  }

  // ---- Home ----

  function renderHome() {
    var entry = active();
    if (!entry) return;
    var name = nameOf(entry);
    setText('[data-active-label]', name);
    setText('[data-active-host]', entry.url + ' · dernière connexion réussie : ' + ago(entry.last_ok));
    setText('[data-active-initials]', initials(name));
    autoOpenSwitch.checked = state.auto_open === true;
    $('span', openButton).textContent = state.platform_open ? 'Revenir à la plateforme' : 'Ouvrir la plateforme';
  }

  function showHome() {
    view('home');
    renderHome();
    unattended(checkActive());
  }

  function refresh() {
    return call('desktop_state').then(function (fresh) {
      state = fresh;
      showVersion();
      if (!hasServers()) view('first');
      else showHome();
    });
  }

  function drawTiles(info) {
    var box = $('[data-pages]');
    (info && Array.isArray(info.pages) ? info.pages : []).forEach(function (page) {
      if (!Array.isArray(page)) return;
      var key = page[0];
      if (key === 'home') return;
      var tile = document.createElement('button');
      tile.type = 'button';
      tile.className = 'vd-tile';
      var mark = document.createElement('b');
      mark.textContent = '›';
      var label = document.createElement('span');
      label.textContent = page[1];
      tile.appendChild(mark);
      tile.appendChild(label);
      tile.addEventListener('click', function () {
        openPlatform(key);
      });
      box.appendChild(tile);
    });
  }

  function drawNetwork() {
    var pill = $('[data-net]');
    var offline = !navigator.onLine;
    pill.classList.toggle('is-offline', offline);
    $('span', pill).textContent = offline ? 'Hors connexion' : 'Réseau disponible';
  }

  // ---- Diagnosis lists ----

  function pendingDiag(list) {
    list.hidden = false;
    list.textContent = '';
    STEPS.forEach(function (text) {
      var item = document.createElement('li');
      item.textContent = text;
      list.appendChild(item);
    });
  }

  function renderDiag(list, diag) {
    list.hidden = false;
    list.textContent = '';
    var states = [
      diag.address_ok ? 'ok' : 'bad',
      !diag.address_ok ? 'skip' : diag.web_ok ? 'ok' : 'bad',
      !diag.web_ok ? 'skip' : diag.backend_ok ? 'ok' : 'bad',
    ];
    STEPS.forEach(function (text, index) {
      var item = document.createElement('li');
      item.setAttribute('data-state', states[index]);
      item.textContent = text;
      list.appendChild(item);
    });
    var summary = document.createElement('li');
    summary.className = 'is-summary';
    summary.textContent = diag.message;
    list.appendChild(summary);
  }

  function failedDiag(text) {
    return { address_ok: false, web_ok: false, backend_ok: false, message: text };
  }

  function testAndSave(address, label, list, buttons) {
    setDisabled(buttons, true);
    pendingDiag(list);
    return call('save_server', { address: address, label: label })
      .then(
        function (reply) {
          var diag = reply.diagnostic;
          renderDiag(list, diag);
          if (!(diag.address_ok && diag.web_ok && diag.backend_ok)) return false;
          state = reply.state;
          return true;
        },
        function (error) {
          renderDiag(list, failedDiag(refusalText(error)));
          return false;
        }
      )
      .catch(function (error) {
        // A reply that is not the expected shape fails like a refusal.
        renderDiag(list, failedDiag(refusalText(error)));
        return false;
      })
      .then(function (saved) {
        setDisabled(buttons, false);
        return saved;
      });
  }

  // ---- Server drawer ----

  // The drawer is a modal dialog: open from openDrawer() to closeDrawer().
  function drawerOpen() {
    return drawer.getAttribute('aria-hidden') === 'false';
  }

  // The drawer's controls that take the focus, in document order.
  function drawerStops() {
    return $all('button, input, [href], [tabindex]', drawer).filter(function (control) {
      return !control.disabled && control.tabIndex >= 0 && control.getClientRects().length > 0;
    });
  }

  // Tab and Shift+Tab go round the drawer's controls.
  function keepTabInDrawer(event) {
    var stops = drawerStops();
    var current = document.activeElement;
    var target = null;
    if (stops.length === 0) target = drawer;
    else if (!drawer.contains(current)) target = event.shiftKey ? stops[stops.length - 1] : stops[0];
    else if (event.shiftKey && (current === stops[0] || current === drawer)) target = stops[stops.length - 1];
    else if (!event.shiftKey && current === stops[stops.length - 1]) target = stops[0];
    if (!target) return;
    event.preventDefault();
    target.focus();
  }

  function openDrawer() {
    if (!drawerOpen()) drawerOpener = document.activeElement;
    renderServers();
    if (backdropTimer !== null) clearTimeout(backdropTimer);
    backdropTimer = null;
    backdrop.hidden = false;
    if (drawerFrame) cancelAnimationFrame(drawerFrame);
    drawerFrame = requestAnimationFrame(function () {
      drawerFrame = 0;
      drawer.classList.add('is-open');
    });
    drawer.setAttribute('aria-hidden', 'false');
    drawerToggle.setAttribute('aria-expanded', 'true');
    if (drawerFocusTimer !== null) clearTimeout(drawerFocusTimer);
    drawerFocusTimer = setTimeout(function () {
      drawerFocusTimer = null;
      serverAddress.focus();
    }, 120);
  }

  function closeDrawer() {
    if (drawerFrame) cancelAnimationFrame(drawerFrame);
    drawerFrame = 0;
    if (drawerFocusTimer !== null) clearTimeout(drawerFocusTimer);
    drawerFocusTimer = null;
    drawer.classList.remove('is-open');
    var opener = drawerOpen() ? drawerOpener : null;
    drawerOpener = null;
    drawer.setAttribute('aria-hidden', 'true');
    drawerToggle.setAttribute('aria-expanded', 'false');
    if (opener && opener !== body && opener.isConnected) opener.focus();
    else if (drawer.contains(document.activeElement)) document.activeElement.blur();
    if (backdropTimer !== null) clearTimeout(backdropTimer);
    backdropTimer = setTimeout(function () {
      backdropTimer = null;
      backdrop.hidden = true;
    }, 220);
  }

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function iconButton(text, title, label) {
    var button = element('button', 'vd-icon', text);
    button.type = 'button';
    button.title = title;
    button.setAttribute('aria-label', label);
    return button;
  }

  function serverRow(entry) {
    var isActive = entry.url === state.active;
    var name = nameOf(entry);
    var row = element('div', isActive ? 'vd-srv is-active' : 'vd-srv');
    row.appendChild(element('span', 'vd-srv__avatar', initials(name)));

    var texts = element('div');
    texts.appendChild(element('strong', '', name));
    texts.appendChild(element('small', '', entry.url));
    // A server never verified reads "jamais vérifié" once, not after "vérifié".
    var checked = entry.last_ok ? 'vérifié ' + ago(entry.last_ok) : 'jamais vérifié';
    var check = isActive ? 'Actif · ' + checked : checked.charAt(0).toUpperCase() + checked.slice(1);
    if (!isActive && entry.last_latency_ms) check += ' · ' + entry.last_latency_ms + ' ms';
    texts.appendChild(element('small', '', check));
    row.appendChild(texts);

    var actions = element('div', 'vd-srv__actions');
    if (!isActive) {
      var use = element('button', 'vd-btn is-small is-ghost', 'Utiliser');
      use.type = 'button';
      use.addEventListener('click', function () {
        useServer(entry.url);
      });
      actions.appendChild(use);
    }
    var edit = iconButton('✎', 'Modifier', 'Modifier ' + name);
    edit.addEventListener('click', function () {
      serverAddress.value = entry.url;
      serverLabel.value = entry.label || '';
      serverAddress.focus();
    });
    actions.appendChild(edit);
    var remove = removeButton(entry.url, name);
    removeButtons.set(entry.url, remove);
    actions.appendChild(remove);
    row.appendChild(actions);
    return row;
  }

  function removeButton(url, name) {
    var button = iconButton('🗑', 'Retirer', 'Retirer ' + name);
    var disarmTimer = null;
    function disarm() {
      disarmTimer = null;
      button.removeAttribute('data-confirm');
      button.textContent = '🗑';
      button.title = 'Retirer';
    }
    button.addEventListener('click', function () {
      if (button.getAttribute('data-confirm') !== '1') {
        button.setAttribute('data-confirm', '1');
        button.textContent = '?';
        button.title = 'Cliquer de nouveau pour confirmer';
        disarmTimer = setTimeout(disarm, 3000);
        return;
      }
      clearTimeout(disarmTimer);
      disarm();
      var drawn = Array.from(removeButtons.keys());
      var at = drawn.indexOf(url);
      call('remove_server', { url: url }).then(
        function (fresh) {
          state = fresh;
          renderServers();
          // The focus goes to the next row's removal, else the previous row's, else the address.
          var next = removeButtons.get(drawn[at + 1]) || removeButtons.get(drawn[at - 1]) || serverAddress;
          if (drawerOpen()) next.focus();
          if (hasServers()) showHome();
          else view('first');
        },
        function (error) {
          say(refusalText(error));
        }
      );
    });
    return button;
  }

  function useServer(url) {
    if (state.platform_open) {
      say('Fermez d’abord la fenêtre de la plateforme pour changer de serveur.');
      return;
    }
    call('select_server', { url: url }).then(
      function (fresh) {
        state = fresh;
        renderServers();
        showHome();
      },
      function (error) {
        say(refusalText(error));
      }
    );
  }

  function renderServers() {
    serverList.textContent = '';
    removeButtons.clear();
    if (!hasServers()) {
      serverList.appendChild(element('p', '', 'Aucun serveur enregistré.'));
      return;
    }
    state.servers.forEach(function (entry) {
      serverList.appendChild(serverRow(entry));
    });
  }

  // ---- First run ----

  // The selected tab is the one tab in the Tab order.
  function chooseMode(mode) {
    $all('[data-mode]').forEach(function (tab) {
      var selected = tab.getAttribute('data-mode') === mode;
      tab.setAttribute('aria-selected', selected ? 'true' : 'false');
      tab.tabIndex = selected ? 0 : -1;
    });
    $all('[data-mode-panel]').forEach(function (panel) {
      panel.hidden = panel.getAttribute('data-mode-panel') !== mode;
    });
  }

  function usePublic(button) {
    return testAndSave(openServer, PUBLIC_LABEL, openDiag, [button]).then(function (saved) {
      if (!saved) say('Le serveur des comptes personnels ne répond pas. Vérifiez votre connexion Internet et réessayez.');
      return saved;
    });
  }

  function offerPersonalAccount(info) {
    var server = info && typeof info.open_server === 'string' ? info.open_server : '';
    if (server.trim() === '') return;
    openServer = server;
    $('[data-mode-tabs]').hidden = false;
    setText('[data-open-host]', hostOf(server));
    chooseMode('personal');

    var signUp = $('[data-open-account-go]');
    signUp.addEventListener('click', function () {
      usePublic(signUp).then(function (saved) {
        if (!saved) return;
        call('open_signup').then(
          function () {
            showHome();
            say('Inscription ouverte : adresse, code reçu par e-mail, puis mot de passe.');
          },
          function (error) {
            say(refusalText(error));
          }
        );
      });
    });

    var signIn = $('[data-open-account-login]');
    signIn.addEventListener('click', function () {
      usePublic(signIn).then(function (saved) {
        if (!saved) return;
        openPlatform('home', true).then(function () {
          showHome();
          say('Connectez-vous avec votre adresse e-mail et votre mot de passe.');
        });
      });
    });
  }

  // ---- Start-up ----

  function readLaunchFlag() {
    var tried = false;
    try {
      tried = sessionStorage.getItem(LAUNCH_FLAG) === '1';
    } catch (error) {
      tried = false;
    }
    try {
      sessionStorage.setItem(LAUNCH_FLAG, '1');
    } catch (error) {
      // Without storage the automatic opening is considered at every start-up.
    }
    return tried;
  }

  function automaticOpening() {
    var entry = active();
    setText('[data-splash-host]', entry && entry.label ? entry.label : hostOf(state.active));
    view('splash');
    autoPending = true;
    return checkActive().then(function (ok) {
      if (ok) return;
      view('home');
      renderHome();
      // "Rester sur cet écran" pressed meanwhile has ended the pending opening.
      if (!autoPending || !offlineReady()) return;
      autoPending = false;
      return openPlatform('home', true).then(function () {
        say('Serveur injoignable : VORN Agenda affiche la dernière copie gardée sur ce PC (consultation seulement).');
      });
    });
  }

  function start() {
    drawNetwork();
    if (!invoke) {
      view('first');
      say('Ouvrez cet écran dans VORN Agenda.');
      setDisabled($all('button, input'), true);
      return Promise.resolve();
    }
    return call('desktop_state')
      .then(function (fresh) {
        state = fresh;
        showVersion();
        if (state.os !== 'macOS') $('kbd', openButton).textContent = 'Ctrl+O';
        if (!hasServers()) {
          view('first');
          setTimeout(function () {
            firstAddress.focus();
          }, 50);
          return;
        }
        var tried = readLaunchFlag();
        if (state.auto_open === true && !state.platform_open && !tried) return automaticOpening();
        showHome();
      })
      .catch(function (error) {
        view('first');
        say(refusalText(error));
      });
  }

  // ---- Page functions called by the shell ----

  window.refreshDesktopState = function () {
    if (!state) return;
    refresh().catch(function (error) {
      say(refusalText(error));
    });
  };

  window.showServerSettings = function () {
    if (!state) return;
    openDrawer();
  };

  // ---- Event handlers ----

  drawerToggle.addEventListener('click', function () {
    if (drawer.classList.contains('is-open')) closeDrawer();
    else openDrawer();
  });

  $all('[data-drawer-close]').forEach(function (closer) {
    closer.addEventListener('click', closeDrawer);
  });

  // While the drawer is open, the focus that reaches the page behind it comes back.
  document.addEventListener('focusin', function (event) {
    if (!drawerOpen() || drawer.contains(event.target)) return;
    (drawerStops()[0] || drawer).focus();
  });

  document.addEventListener('keydown', function (event) {
    if (event.key === 'Tab' && drawerOpen()) {
      keepTabInDrawer(event);
      return;
    }
    if (event.key === 'Escape') {
      if (drawer.classList.contains('is-open')) closeDrawer();
      return;
    }
    if ((event.ctrlKey || event.metaKey) && (event.key === 'o' || event.key === 'O') && currentView() === 'home') {
      event.preventDefault();
      openPlatform('home');
    }
  });

  $('[data-cancel-auto]').addEventListener('click', function () {
    autoPending = false;
    showHome();
  });

  $('[data-recheck]').addEventListener('click', function () {
    retryDelay = 15;
    unattended(checkActive());
  });

  openButton.addEventListener('click', function () {
    openPlatform('home');
  });

  offlineButton.addEventListener('click', function () {
    openPlatform('home');
  });

  autoOpenSwitch.addEventListener('change', function () {
    var enabled = autoOpenSwitch.checked;
    call('set_auto_open', { enabled: enabled }).then(
      function (fresh) {
        state = fresh;
        say(enabled ? 'VORN Agenda s’ouvrira automatiquement au prochain démarrage.' : 'Cet écran s’affichera au prochain démarrage.');
      },
      function (error) {
        say(refusalText(error));
      }
    );
  });

  window.addEventListener('online', function () {
    drawNetwork();
    if (currentView() === 'home' && state) {
      retryDelay = 15;
      unattended(checkActive());
    }
  });

  window.addEventListener('offline', drawNetwork);

  probeButton.addEventListener('click', function () {
    probeButton.disabled = true;
    pendingDiag(drawerDiag);
    call('probe_server', { address: serverAddress.value })
      .then(
        function (diag) {
          renderDiag(drawerDiag, diag);
        },
        function (error) {
          renderDiag(drawerDiag, failedDiag(refusalText(error)));
        }
      )
      .catch(function (error) {
        renderDiag(drawerDiag, failedDiag(refusalText(error)));
      })
      .then(function () {
        probeButton.disabled = false;
      });
  });

  serverForm.addEventListener('submit', function (event) {
    event.preventDefault();
    testAndSave(serverAddress.value, serverLabel.value, drawerDiag, [probeButton, saveButton]).then(function (saved) {
      if (!saved) return;
      serverAddress.value = '';
      serverLabel.value = '';
      renderServers();
      showHome();
      say('Serveur vérifié et enregistré sur ce PC.');
    });
  });

  $all('[data-mode]').forEach(function (tab) {
    tab.addEventListener('click', function () {
      chooseMode(tab.getAttribute('data-mode'));
    });
  });

  // Arrow keys, Home and End move between the tabs and choose the one they reach.
  $('[data-mode-tabs]').addEventListener('keydown', function (event) {
    var tabs = $all('[data-mode]');
    var at = tabs.indexOf(document.activeElement);
    if (at < 0) return;
    var moves = { ArrowLeft: at - 1, ArrowUp: at - 1, ArrowRight: at + 1, ArrowDown: at + 1, Home: 0, End: tabs.length - 1 };
    if (!(event.key in moves)) return;
    event.preventDefault();
    var tab = tabs[(moves[event.key] + tabs.length) % tabs.length];
    chooseMode(tab.getAttribute('data-mode'));
    tab.focus();
  });

  firstForm.addEventListener('submit', function (event) {
    event.preventDefault();
    var submit = $('[type="submit"]', firstForm);
    testAndSave(firstAddress.value, firstLabel.value, firstDiag, [submit]).then(function (saved) {
      if (!saved) return;
      say('Serveur vérifié et enregistré. Ouverture de VORN Agenda…');
      openPlatform('home', true).then(function () {
        showHome();
      });
    });
  });

  // ---- Load ----

  if (invoke) {
    // One reply draws the page tiles, the other offers the personal account;
    // a refusal leaves either part as loaded.
    call('module_info').then(drawTiles).catch(function () {});
    call('module_info').then(offerPersonalAccount).catch(function () {});
  }
  start();
})();
