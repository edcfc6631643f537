// The local screen's start-up, automatic opening, status box and spaced
// re-checks, home view, page tiles, switch, keyboard shortcut and the page
// function refreshDesktopState, against a recording mock of the shell.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  HOLD,
  NOW_SECS,
  PAGES,
  desktopState,
  diagnostic,
  moduleInfo,
  refuse,
  server,
  useScreens,
} from './lib/local_screen.mjs';

const screens = useScreens({ before, after });

const ACTIVE = server('https://agenda.exemple.fr/', { label: 'Ministère — production', last_ok: NOW_SECS - 600 });
const OTHER = server('https://recette.exemple.fr/', { label: 'Recette' });
const OK = diagnostic(ACTIVE.url);
const DOWN = diagnostic(ACTIVE.url, { web_ok: false, backend_ok: false, latency_ms: 0 }, 'Le serveur ne répond pas.');
const DEGRADED = diagnostic(ACTIVE.url, { backend_ok: false }, 'Le service de données ne répond pas.');
const AUTO_OPENED = 'VORN Agenda ouvert automatiquement. Cette fenêtre reste disponible pour changer de serveur.';
const OFFLINE_COPY = 'Serveur injoignable : VORN Agenda affiche la dernière copie gardée sur ce PC (consultation seulement).';
const FLAG = 'vorn-agenda-desktop-auto';

const homeState = (fields = {}) => desktopState({ servers: [ACTIVE, OTHER], ...fields });
const flag = (screen) => screen.page.evaluate((key) => sessionStorage.getItem(key), FLAG);

test('load order: two module_info calls, then desktop_state', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: OK });
  await screen.calls('check_active');
  assert.deepEqual(screen.mock.commands().slice(0, 4), ['module_info', 'module_info', 'desktop_state', 'check_active']);
  assert.deepEqual(screen.mock.calls[0].args, {});
});

test('no server saved: first-run view, the address focused after 50 ms, no check, the launch flag untouched', async (t) => {
  const screen = await screens.open(t, { desktop_state: desktopState({ auto_open: true }) });
  await screen.waitView('first');
  const focused = () => screen.page.evaluate(() => document.activeElement === document.querySelector('[data-first-address]'));
  await screen.tick(49);
  assert.equal(await focused(), false);
  await screen.tick(1);
  assert.equal(await focused(), true);
  await screen.settle();
  assert.deepEqual(screen.mock.commands(), ['module_info', 'module_info', 'desktop_state']);
  assert.equal(await flag(screen), null);
});

test('outside the application the page stays inert with its message', async (t) => {
  const screen = await screens.open(t, {}, { api: false });
  await screen.waitView('first');
  assert.equal(await screen.message(), 'Ouvrez cet écran dans VORN Agenda.');
  const controls = await screen.page.evaluate(() =>
    Array.from(document.querySelectorAll('button, input')).map((element) => element.disabled)
  );
  assert.ok(controls.length > 10);
  assert.ok(controls.every(Boolean), 'every button and input is disabled');
  assert.equal(await screen.text('[data-net] span'), 'Réseau disponible');
  assert.deepEqual(screen.mock.calls, []);
});

test('a refused desktop state gives the first-run view with its text; the controls stay usable', async (t) => {
  const screen = await screens.open(t, { desktop_state: refuse('Réglages indisponibles.') });
  await screen.waitView('first');
  assert.equal(await screen.message(), 'Réglages indisponibles.');
  assert.equal(await screen.page.evaluate(() => document.querySelector('[data-first-form] [type=submit]').disabled), false);
});

test('the version label and the shortcut hint follow the reported system', async (t) => {
  const cases = [
    { os: 'Windows', version: '1.0.0', label: 'v1.0.0 · Windows', hint: 'Ctrl+O' },
    { os: 'macOS', version: '2.3.4', label: 'v2.3.4 · macOS', hint: '⌘O' },
  ];
  for (const row of cases) {
    const screen = await screens.open(t, { desktop_state: homeState({ os: row.os, version: row.version }), check_active: OK });
    await screen.waitView('home');
    assert.equal(await screen.text('[data-version]'), row.label, row.os);
    assert.equal(await screen.text('[data-open] kbd'), row.hint, row.os);
  }
});

test('automatic opening: splash, check, platform opened, the view stays; a reload in the same launch shows home', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState({ auto_open: true }), check_active: HOLD, open_platform: null });
  await screen.waitView('splash');
  assert.equal(await screen.text('[data-splash-host]'), 'Ministère — production');
  assert.equal(await screen.text('[data-splash-step]'), 'Vérification du Web et du Backend');
  assert.equal(await flag(screen), '1');
  await screen.held('check_active');
  screen.mock.release('check_active', OK);
  const [opened] = await screen.calls('open_platform');
  assert.deepEqual(opened.args, { target: 'home' });
  await screen.waitMessage(AUTO_OPENED);
  assert.equal(await screen.view(), 'splash');
  assert.deepEqual(screen.mock.commands(), ['module_info', 'module_info', 'desktop_state', 'check_active', 'desktop_state', 'open_platform']);

  screen.mock.replies.check_active = OK;
  await screen.reload();
  await screen.waitView('home');
  await screen.calls('check_active', 2);
  await screen.settle();
  assert.equal(screen.mock.callsOf('open_platform').length, 1);
});

test('the splash names the host when the active server has no label', async (t) => {
  const bare = server('https://127.0.0.1:8443/');
  const screen = await screens.open(t, { desktop_state: desktopState({ servers: [bare], auto_open: true }), check_active: HOLD });
  await screen.waitView('splash');
  assert.equal(await screen.text('[data-splash-host]'), '127.0.0.1:8443');
});

test('automatic opening switched on after start-up does not run on a reload of the same launch', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: OK, set_auto_open: homeState({ auto_open: true }) });
  await screen.waitView('home');
  assert.equal(await flag(screen), '1');
  await screen.click('.vd-switch');
  const [call] = await screen.calls('set_auto_open');
  assert.deepEqual(call.args, { enabled: true });
  await screen.waitMessage('VORN Agenda s’ouvrira automatiquement au prochain démarrage.');

  screen.mock.replies.desktop_state = homeState({ auto_open: true });
  await screen.reload();
  await screen.waitView('home');
  await screen.calls('check_active', 2);
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);
});

test('a platform window already open: no automatic opening, the home view offers to go back to it', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState({ auto_open: true, platform_open: true }), check_active: OK });
  await screen.waitView('home');
  await screen.waitStatus('ok');
  assert.equal(await screen.text('[data-open] span'), 'Revenir à la plateforme');
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);
});

test('server down at start-up, never opened here: home, the countdown, the note; a later success opens the platform', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState({ auto_open: true }), check_active: DOWN, open_platform: null });
  await screen.waitView('home');
  assert.deepEqual(await screen.waitStatus('down'), { kind: 'down', title: 'Serveur injoignable', detail: 'Le serveur ne répond pas.' });
  assert.equal(await screen.isHidden('[data-offline-hint]'), false);
  assert.equal(await screen.isHidden('[data-offline-never]'), false);
  assert.equal(await screen.isHidden('[data-open-offline]'), true);
  assert.equal(await screen.text('[data-retry-in]'), 'dans 15 s');
  await screen.tick(1000);
  assert.equal(await screen.text('[data-retry-in]'), 'dans 14 s');
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);

  screen.mock.replies.check_active = OK;
  await screen.tick(14000);
  await screen.calls('check_active', 2);
  const [opened] = await screen.calls('open_platform');
  assert.deepEqual(opened.args, { target: 'home' });
  await screen.waitMessage(AUTO_OPENED);
  assert.equal(await screen.isHidden('[data-offline-hint]'), true);
});

test('the system offline: the title says so and the pill is marked', async (t) => {
  const screen = await screens.open(t, { desktop_state: HOLD, check_active: DOWN });
  await screen.held('desktop_state');
  await screen.context.setOffline(true);
  screen.mock.release('desktop_state', homeState());
  const status = await screen.waitStatus('down');
  assert.equal(status.title, 'Ce PC est hors connexion');
  assert.equal(await screen.text('[data-net] span'), 'Hors connexion');
  assert.equal(await screen.page.evaluate(() => document.querySelector('[data-net]').classList.contains('is-offline')), true);
});

test('server down at start-up, opened here before: the platform opens at once with the offline-copy message', async (t) => {
  const opened = homeState({ auto_open: true, servers: [{ ...ACTIVE, last_opened: NOW_SECS - 86400 }, OTHER] });
  const screen = await screens.open(t, { desktop_state: opened, check_active: DOWN, open_platform: refuse('Fenêtre indisponible.') });
  await screen.calls('open_platform');
  await screen.waitMessage(OFFLINE_COPY);
  assert.equal(await screen.view(), 'home');
  assert.equal(await screen.isHidden('[data-open-offline]'), false);
  assert.equal(await screen.isHidden('[data-offline-never]'), true);
  // Later checks go on; a success then opens nothing more.
  screen.mock.replies.check_active = OK;
  await screen.tick(15000);
  await screen.calls('check_active', 2);
  await screen.waitStatus('ok');
  await screen.settle();
  assert.equal(screen.mock.callsOf('open_platform').length, 1);
});

test('status variants of a check', async (t) => {
  const cases = [
    { reply: OK, kind: 'ok', title: 'Serveur disponible', detail: OK.message, hint: false },
    { reply: DEGRADED, kind: 'degraded', title: 'Service de données indisponible', detail: DEGRADED.message, hint: true },
    { reply: DOWN, kind: 'down', title: 'Serveur injoignable', detail: DOWN.message, hint: true },
    { reply: refuse('Aucun serveur n’est encore configuré.'), kind: 'down', title: 'Vérification impossible', detail: 'Aucun serveur n’est encore configuré.', hint: true },
  ];
  for (const row of cases) {
    const screen = await screens.open(t, { desktop_state: homeState(), check_active: row.reply });
    const status = await screen.waitStatus(row.kind);
    assert.deepEqual(status, { kind: row.kind, title: row.title, detail: row.detail }, row.title);
    assert.equal(await screen.isHidden('[data-offline-hint]'), !row.hint, row.title);
  }
});

test('a check in progress shows its host and hides the offline hint', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: HOLD });
  await screen.held('check_active');
  assert.deepEqual(await screen.status(), { kind: 'checking', title: 'Vérification de la connexion…', detail: 'agenda.exemple.fr' });
  assert.equal(await screen.isHidden('[data-offline-hint]'), true);
});

test('"Rester sur cet écran" cancels the pending opening and checks again', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState({ auto_open: true }), check_active: HOLD, open_platform: null });
  await screen.held('check_active');
  await screen.click('[data-cancel-auto]');
  await screen.waitView('home');
  await screen.held('check_active', 2);
  screen.mock.release('check_active', OK);
  screen.mock.release('check_active', OK);
  await screen.waitStatus('ok');
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);
});

test('"Rester sur cet écran" during the start-up check: its failure opens no offline copy', async (t) => {
  const opened = homeState({ auto_open: true, servers: [{ ...ACTIVE, last_opened: NOW_SECS - 86400 }, OTHER] });
  const screen = await screens.open(t, { desktop_state: opened, check_active: HOLD, open_platform: null });
  await screen.held('check_active');
  await screen.click('[data-cancel-auto]');
  await screen.waitView('home');
  await screen.held('check_active', 2);
  screen.mock.release('check_active', DOWN);
  screen.mock.release('check_active', DOWN);
  await screen.waitStatus('down');
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);
  assert.equal(await screen.view(), 'home');
  assert.equal(await screen.message(), '');
  // Nor does a later success: the opening is no longer pending.
  screen.mock.replies.check_active = OK;
  await screen.tick(30000);
  await screen.waitStatus('ok');
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);
});

test('the re-check sentence shows only while a re-check is pending', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: DOWN });
  await screen.waitStatus('down');
  const sentence = '[data-retry-sentence]';
  assert.equal(await screen.shown(sentence), true);
  assert.equal(await screen.text(sentence), 'Nouvelle tentative automatique dans 15 s.');
  assert.equal(
    await screen.text('[data-offline-hint] > p'),
    'Vous pouvez consulter la dernière copie des écrans déjà ouverts et prendre des notes : elles partiront au retour du serveur. Nouvelle tentative automatique dans 15 s.'
  );
  await screen.tick(5000);

  // "Réessayer" answered by a refusal: the hint stays, with no promise of a re-check.
  screen.mock.replies.check_active = refuse('Commande indisponible.');
  await screen.click('[data-recheck]');
  assert.equal((await screen.waitStatus('down')).title, 'Vérification impossible');
  assert.equal(await screen.shown('[data-offline-hint]'), true);
  assert.equal(await screen.shown(sentence), false);
  await screen.tick(120000);
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 2);

  // A failing check schedules a re-check again, and the sentence comes back.
  screen.mock.replies.check_active = DEGRADED;
  await screen.click('[data-recheck]');
  await screen.waitStatus('degraded');
  assert.equal(await screen.shown(sentence), true);
  assert.equal(await screen.text(sentence), 'Nouvelle tentative automatique dans 15 s.');
});

test('a refused check schedules no re-check', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: refuse('Commande indisponible.') });
  await screen.waitStatus('down');
  await screen.tick(120000);
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 1);
  assert.equal(await screen.text('[data-retry-in]'), '');
});

test('a refused re-read of the state after a successful start-up check ends start-up in the first-run view', async (t) => {
  const screen = await screens.open(
    t,
    { desktop_state: homeState({ auto_open: true }), check_active: OK, open_platform: null },
    { queue: { desktop_state: [homeState({ auto_open: true }), refuse('Réglages indisponibles.')] } }
  );
  await screen.waitView('first');
  assert.equal(await screen.message(), 'Réglages indisponibles.');
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);
});

// Advances the clock to just before the next re-check, checks that none ran,
// then to it, and waits for it.
async function expectRecheckAfter(screen, seconds, count) {
  assert.equal(await screen.text('[data-retry-in]'), `dans ${seconds} s`);
  await screen.tick(seconds * 1000 - 1);
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, count - 1, `no re-check before ${seconds} s`);
  assert.equal(await screen.text('[data-retry-in]'), 'dans 1 s');
  await screen.tick(1);
  await screen.calls('check_active', count);
  await screen.waitStatus('down');
}

test('failures in a row wait 15, 30, 60 and 60 seconds; a success starts again from 15', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: DOWN });
  await screen.waitStatus('down');
  await expectRecheckAfter(screen, 15, 2);
  await expectRecheckAfter(screen, 30, 3);
  await expectRecheckAfter(screen, 60, 4);
  await expectRecheckAfter(screen, 60, 5);
  screen.mock.queue('check_active', OK);
  await screen.tick(60000);
  await screen.waitStatus('ok');
  assert.equal(await screen.shown('[data-recheck]'), false);
  // The next failure waits 15 s again.
  await screen.page.evaluate(() => window.refreshDesktopState());
  await screen.calls('check_active', 7);
  await screen.waitStatus('down');
  await expectRecheckAfter(screen, 15, 8);
});

test('"Réessayer" and the network coming back check at once and start again from 15 s', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: DOWN });
  await screen.waitStatus('down');
  await expectRecheckAfter(screen, 15, 2);
  assert.equal(await screen.text('[data-retry-in]'), 'dans 30 s');
  await screen.click('[data-recheck]');
  await screen.calls('check_active', 3);
  await screen.waitText('[data-retry-in]', 'dans 15 s');
  await expectRecheckAfter(screen, 15, 4);

  await screen.context.setOffline(true);
  await screen.waitText('[data-net] span', 'Hors connexion');
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 4, 'going offline checks nothing');
  await screen.context.setOffline(false);
  await screen.calls('check_active', 5);
  await screen.waitText('[data-net] span', 'Réseau disponible');
  await screen.waitText('[data-retry-in]', 'dans 15 s');
});

test('overlapping checks leave one re-check and one countdown', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: HOLD });
  await screen.held('check_active');
  await screen.click('[data-recheck]');
  await screen.held('check_active', 2);
  screen.mock.release('check_active', DOWN); // the first: waits 15 s
  await screen.waitText('[data-retry-in]', 'dans 15 s');
  screen.mock.release('check_active', DOWN); // the second replaces it: 30 s
  await screen.waitText('[data-retry-in]', 'dans 30 s');
  screen.mock.replies.check_active = DOWN;
  await screen.tick(1000);
  assert.equal(await screen.text('[data-retry-in]'), 'dans 29 s');
  await screen.tick(28999);
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 2, 'the first check’s re-check was cancelled');
  await screen.tick(1);
  await screen.calls('check_active', 3);
  await screen.waitText('[data-retry-in]', 'dans 60 s');
  await screen.tick(59000);
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 3);
});

test('a success arriving after a newer check failed leaves no re-check behind', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: HOLD });
  await screen.held('check_active');
  await screen.click('[data-recheck]');
  await screen.held('check_active', 2);
  screen.mock.release('check_active', DOWN, { newest: true });
  await screen.waitText('[data-retry-in]', 'dans 15 s');
  screen.mock.release('check_active', OK);
  await screen.waitStatus('ok');
  await screen.tick(120000);
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 2);
});

test('page tiles: one per page but home, in order, each opening its page', async (t) => {
  const screen = await screens.open(t, { desktop_state: homeState(), check_active: OK, open_platform: null });
  await screen.until(() => document.querySelectorAll('[data-pages] .vd-tile').length === 7, undefined, 'seven tiles');
  const tiles = await screen.page.evaluate(() =>
    Array.from(document.querySelectorAll('[data-pages] > *')).map((tile) => [tile.tagName, tile.type, tile.className, tile.children[0].tagName, tile.children[0].textContent, tile.children[1].textContent])
  );
  assert.deepEqual(
    tiles,
    PAGES.slice(1).map(([, label]) => ['BUTTON', 'button', 'vd-tile', 'B', '›', label])
  );
  await screen.click('[data-pages] .vd-tile:nth-child(3)');
  const [call] = await screen.calls('open_platform');
  assert.deepEqual(call.args, { target: 'notes' });
  await screen.settle();
  assert.equal(await screen.message(), '');
});

test('a refused module_info leaves no tiles, silently', async (t) => {
  const screen = await screens.open(t, { module_info: refuse('Commande réservée aux réglages locaux.'), desktop_state: homeState(), check_active: OK });
  await screen.waitStatus('ok');
  await screen.settle();
  assert.equal(await screen.page.evaluate(() => document.querySelector('[data-pages]').children.length), 0);
  assert.equal(await screen.message(), '');
});

test('opening by hand: the open button, the offline button and the shortcut; a refusal is shown in the home view', async (t) => {
  const opened = homeState({ servers: [{ ...ACTIVE, last_opened: 1 }, OTHER] });
  const other = 'La plateforme d’un autre serveur est ouverte. Fermez-la après avoir enregistré votre travail, puis réessayez.';
  const screen = await screens.open(t, { desktop_state: opened, check_active: DOWN, open_platform: null });
  await screen.waitStatus('down');
  await screen.click('[data-open]');
  await screen.click('[data-open-offline]');
  await screen.calls('open_platform', 2);
  screen.mock.replies.open_platform = refuse(other);
  await screen.page.keyboard.press('Control+o');
  await screen.calls('open_platform', 3);
  await screen.waitMessage(other);
  assert.equal(await screen.view(), 'home');
  assert.deepEqual(
    screen.mock.callsOf('open_platform').map((call) => call.args),
    [{ target: 'home' }, { target: 'home' }, { target: 'home' }]
  );
});

test('Ctrl+O and Cmd+O open the platform only in the home view, the drawer open or not', async (t) => {
  const screen = await screens.open(t, { desktop_state: desktopState(), open_platform: null, check_active: OK });
  await screen.waitView('first');
  await screen.page.keyboard.press('Control+o');
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('open_platform'), []);

  screen.mock.replies.desktop_state = homeState();
  await screen.page.evaluate(() => window.refreshDesktopState());
  await screen.waitView('home');
  const prevented = () =>
    screen.page.evaluate(
      (key) =>
        new Promise((resolve) => {
          document.addEventListener('keydown', (event) => resolve(event.defaultPrevented), { once: true });
          document.body.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: key === 'o', metaKey: key === 'O', bubbles: true, cancelable: true }));
        }),
      'o'
    );
  assert.equal(await prevented(), true);
  await screen.page.keyboard.press('Meta+o');
  await screen.page.keyboard.press('Control+Shift+O');
  await screen.click('[data-settings-toggle]');
  await screen.page.keyboard.press('Control+o');
  await screen.calls('open_platform', 4);
  await screen.page.keyboard.press('Control+p');
  await screen.settle();
  assert.equal(screen.mock.callsOf('open_platform').length, 4);
});

test('the switch shows the state and says what the next start-up does', async (t) => {
  const screen = await screens.open(t, {
    desktop_state: homeState({ auto_open: true, platform_open: true }),
    check_active: OK,
    set_auto_open: ({ enabled }) => homeState({ auto_open: enabled }),
  });
  await screen.waitView('home');
  const checked = () => screen.page.evaluate(() => document.querySelector('[data-auto-open]').checked);
  assert.equal(await checked(), true);
  await screen.click('.vd-switch');
  await screen.waitMessage('Cet écran s’affichera au prochain démarrage.');
  assert.deepEqual(screen.mock.callsOf('set_auto_open')[0].args, { enabled: false });
  await screen.click('.vd-switch');
  await screen.waitMessage('VORN Agenda s’ouvrira automatiquement au prochain démarrage.');

  screen.mock.replies.set_auto_open = refuse('Configuration non enregistrable.');
  await screen.click('.vd-switch');
  await screen.waitMessage('Configuration non enregistrable.');
  assert.equal(await checked(), false, 'the switch keeps the position the user gave it');
});

test('refreshDesktopState does nothing before the first state, then reads it again and checks', async (t) => {
  const screen = await screens.open(t, { desktop_state: HOLD, check_active: OK });
  await screen.held('desktop_state');
  await screen.page.evaluate(() => window.refreshDesktopState());
  await screen.settle();
  assert.equal(screen.mock.callsOf('desktop_state').length, 1);
  screen.mock.release('desktop_state', homeState());
  await screen.calls('check_active');

  screen.mock.replies.desktop_state = homeState({ version: '1.0.1', os: 'Windows', platform_open: true });
  await screen.page.evaluate(() => window.refreshDesktopState());
  await screen.calls('check_active', 2);
  await screen.waitText('[data-open] span', 'Revenir à la plateforme');
  assert.equal(await screen.text('[data-version]'), 'v1.0.1 · Windows');

  screen.mock.replies.desktop_state = desktopState();
  await screen.page.evaluate(() => window.refreshDesktopState());
  await screen.waitView('first');
  await screen.settle();
  assert.equal(screen.mock.callsOf('check_active').length, 2);

  screen.mock.replies.desktop_state = refuse('Réglages indisponibles.');
  await screen.page.evaluate(() => window.refreshDesktopState());
  await screen.waitMessage('Réglages indisponibles.');
});

// Shows `entry` as the active server through refreshDesktopState.
async function showActive(screen, entry) {
  screen.mock.replies.desktop_state = desktopState({ servers: [entry] });
  await screen.page.evaluate(() => window.refreshDesktopState());
}

test('ago: relative times of the last successful check', async (t) => {
  const cases = [
    { name: 'never', last_ok: 0, text: 'jamais vérifié' },
    { name: 'now', last_ok: NOW_SECS, text: 'à l’instant' },
    { name: '59 s', last_ok: NOW_SECS - 59, text: 'à l’instant' },
    { name: 'in the future', last_ok: NOW_SECS + 3600, text: 'à l’instant' },
    { name: '60 s', last_ok: NOW_SECS - 60, text: 'il y a 1 min' },
    { name: '89 s', last_ok: NOW_SECS - 89, text: 'il y a 1 min' },
    { name: '90 s (halves up)', last_ok: NOW_SECS - 90, text: 'il y a 2 min' },
    { name: 'an hour less one second', last_ok: NOW_SECS - 3599, text: 'il y a 60 min' },
    { name: 'one hour', last_ok: NOW_SECS - 3600, text: 'il y a 1 h' },
    { name: '90 min', last_ok: NOW_SECS - 5400, text: 'il y a 2 h' },
    { name: 'a day less one second', last_ok: NOW_SECS - 86399, text: 'il y a 24 h' },
    { name: 'a full day', last_ok: NOW_SECS - 86400, text: '13 mars 2024' },
    { name: 'New Year in Paris', last_ok: Date.parse('2023-12-31T23:30:00Z') / 1000, text: '1 janv. 2024' },
  ];
  const screen = await screens.open(t, { desktop_state: desktopState({ servers: [ACTIVE] }), check_active: OK });
  await screen.waitView('home');
  for (const row of cases) {
    await showActive(screen, { ...ACTIVE, last_ok: row.last_ok });
    await screen.waitText('[data-active-host]', `${ACTIVE.url} · dernière connexion réussie : ${row.text}`).catch(async (error) => {
      assert.fail(`${row.name}: ${await screen.text('[data-active-host]')} (${error.message})`);
    });
  }
});

test('initials of the active server’s name', async (t) => {
  const cases = [
    { label: 'Ministère — production', initials: 'MP' },
    { label: 'production', initials: 'P' },
    { label: 'un deux trois', initials: 'UD' },
    { label: '—', initials: 'V' },
    { label: 'éducation nationale', initials: 'ÉN' },
    { label: "l'académie", initials: 'LA' },
    { label: '  Cour   d’appel  ', initials: 'CD' },
    { label: '', url: 'https://127.0.0.1:8443/', initials: '10' },
    { label: '', url: 'https://agenda.exemple.fr/', initials: 'AE' },
    { label: '2e chambre', initials: '2C' },
    { label: '𝒜 Ω', initials: '𝒜Ω' },
  ];
  const screen = await screens.open(t, { desktop_state: desktopState({ servers: [ACTIVE] }), check_active: OK });
  await screen.waitView('home');
  for (const row of cases) {
    await showActive(screen, server(row.url ?? ACTIVE.url, { label: row.label }));
    await screen.waitText('[data-active-label]', row.label || new URL(row.url).host);
    assert.equal(await screen.text('[data-active-initials]'), row.initials, JSON.stringify(row.label));
  }
});

test('the home view names the server by its label, else by its host', async (t) => {
  const screen = await screens.open(t, { desktop_state: desktopState({ servers: [server('https://agenda.exemple.fr:8443/')] }), check_active: OK });
  await screen.waitView('home');
  assert.equal(await screen.text('[data-active-label]'), 'agenda.exemple.fr:8443');
  assert.equal(await screen.text('[data-active-host]'), 'https://agenda.exemple.fr:8443/ · dernière connexion réussie : jamais vérifié');
  assert.equal(await screen.text('[data-open] span'), 'Ouvrir la plateforme');
});

test('module_info answers are read once each: tiles from the first, the personal account from the second', async (t) => {
  const screen = await screens.open(
    t,
    { desktop_state: homeState(), check_active: OK },
    { queue: { module_info: [{ ...moduleInfo(), pages: [['home', 'Agenda'], ['notes', 'Notes']] }, moduleInfo('https://comptes.exemple.fr')] } }
  );
  await screen.waitStatus('ok');
  await screen.settle();
  assert.deepEqual(await screen.page.evaluate(() => Array.from(document.querySelectorAll('[data-pages] span')).map((s) => s.textContent)), ['Notes']);
  assert.equal(await screen.isHidden('[data-mode-tabs]'), false);
});
