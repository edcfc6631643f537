// The local screen's own start-up through the real binary, against local
// HTTPS platform servers that also answer the program's discovery probe: the
// first run and its institution form, the automatic opening of the platform
// at launch, and a server that does not answer, never opened or opened
// before on this PC.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { freePort, waitFor } from './lib/harness.mjs';
import { waitForScreen } from './lib/local_screen.mjs';
import { clickElement, typeText, waitForVisibility } from './lib/pages.mjs';
import {
  DISCOVERY_PATH, connectMain, homeAddress, platformSettings, serverKey, startPlatform,
} from './lib/platform_session.mjs';
import { settingsFile } from './lib/settings_file.mjs';
import { connectLocalScreen, withLocalScreen } from './lib/with_app.mjs';

const OPENED_AUTOMATICALLY = 'VORN Agenda ouvert automatiquement. Cette fenêtre reste disponible pour changer de serveur.';
const OFFLINE_COPY =
  'Serveur injoignable : VORN Agenda affiche la dernière copie gardée sur ce PC (consultation seulement).';
const PROBE_UNREACHABLE = 'Serveur injoignable. Vérifiez l’adresse et votre connexion Internet.';
const VERIFIED = /^Connexion vérifiée en \d+ ms\.$/;
const LOCAL_TITLE = 'VORN Agenda';
const HOME_TITLE = 'Page /agenda/ \u2014 VORN Agenda';

let server;

before(async () => {
  server = await startPlatform({ discovery: true });
});

after(async () => {
  await server?.close();
});

function waitForShownTitles(app, titles) {
  return waitFor(async () => JSON.stringify(await app.shownTitles()) === JSON.stringify(titles), {
    what: `the shown windows ${titles.join(', ')}`,
  });
}

// The seconds left in the retry text ("dans 14 s").
function secondsLeft(screen) {
  const match = /^dans (\d+) s$/.exec(screen.retryIn);
  assert.ok(match, `retry text ${JSON.stringify(screen.retryIn)}`);
  return Number(match[1]);
}

// The local screen tells an unreachable server from an offline system by
// what the web engine reports; these tests need it online.
async function assertOnline(local) {
  assert.equal(await local.evaluate('navigator.onLine'), true,
    'the web engine reports this system offline: the test needs a network interface up');
}

test('a first run shows the first-run view; "Tester et enregistrer" saves the typed server, opens the platform and hides "settings"', async (t) => {
  const { platform } = server;
  await withLocalScreen(t, { trustCa: server.ca.certFile }, async (app, local) => {
    await waitFor(
      () => local.evaluate(`document.body.dataset.view === 'first' &&
        document.activeElement === document.querySelector('[data-first-address]')`),
      { what: 'the first-run view with its address field focused' }
    );
    assert.deepEqual(await local.evaluate(`[document.querySelector('[data-mode-tabs]').hidden,
      document.querySelector('[data-mode-panel="org"]').hidden]`), [true, false]);
    assert.equal(await app.readSettingsFile(), null);

    await typeText(local, new URL(platform.origin).host);
    await clickElement(local, '[data-first-label]');
    await typeText(local, 'Greffe de test');
    const before = Math.floor(Date.now() / 1000);
    await clickElement(local, '[data-first-form] [type="submit"]');

    const main = await connectMain(app, platform);
    await waitForVisibility(local, 'hidden');
    await waitForShownTitles(app, [HOME_TITLE]);
    assert.equal(await main.evaluate('location.href'), homeAddress(platform));

    const saved = await app.readSettings();
    assert.equal(saved.active, serverKey(platform));
    assert.deepEqual(saved.servers.map(({ url, label }) => ({ url, label })), [{ url: serverKey(platform), label: 'Greffe de test' }]);
    assert.ok(saved.servers[0].last_opened >= before, JSON.stringify(saved.servers[0]));
    assert.ok(platform.served(DISCOVERY_PATH).length >= 1);

    const diagnosis = await local.evaluate(`Array.from(document.querySelectorAll('[data-first-diag] li'),
      (item) => item.getAttribute('data-state') ?? item.textContent)`);
    assert.deepEqual(diagnosis.slice(0, 3), ['ok', 'ok', 'ok']);
    assert.match(diagnosis[3], VERIFIED);
    // The opening's own message replaces the one of the save; the home view stands behind.
    await waitForScreen(local, (screen) => screen.view === 'home' && screen.message === OPENED_AUTOMATICALLY,
      'the home view and the opening’s message');
  });
});

test('with auto_open and a server that answers, a fresh launch opens the platform by itself', async (t) => {
  const { platform } = server;
  const settings = platformSettings(platform, { autoOpen: true });
  const before = Math.floor(Date.now() / 1000);
  await withLocalScreen(t, { settings, trustCa: server.ca.certFile }, async (app, local) => {
    await connectMain(app, platform);
    await waitForVisibility(local, 'hidden');
    await waitForShownTitles(app, [HOME_TITLE]);
    const screen = await waitForScreen(local, (shown) => shown.message === OPENED_AUTOMATICALLY, 'the opening’s message');
    assert.deepEqual([screen.view, screen.status, screen.title], ['splash', 'ok', 'Serveur disponible']);
    assert.match(screen.detail, VERIFIED);
    assert.equal(await local.evaluate(`sessionStorage.getItem('vorn-agenda-desktop-auto')`), '1');
    assert.ok((await app.readSettings()).servers[0].last_opened >= before);
  });
});

test('a server never opened that does not answer: the home view counts down to the next check, and a later answer opens the platform', async (t) => {
  const port = await freePort();
  const key = `https://127.0.0.1:${port}/`;
  const settings = settingsFile({ servers: [{ url: key, label: 'Greffe' }], autoOpen: true });
  await withLocalScreen(t, { settings, trustCa: server.ca.certFile }, async (app, local) => {
    await assertOnline(local);
    const down = await waitForScreen(local, (screen) => screen.status === 'down', 'the failed check');
    assert.deepEqual(
      { view: down.view, title: down.title, detail: down.detail, message: down.message },
      { view: 'home', title: 'Serveur injoignable', detail: PROBE_UNREACHABLE, message: '' }
    );
    assert.deepEqual([down.offlineHint, down.offlineButton, down.offlineNever], [true, false, true]);
    const first = secondsLeft(down);
    assert.ok(first >= 1 && first <= 15, down.retryIn);
    await waitForScreen(local, (screen) => secondsLeft(screen) < first, 'the countdown');
    assert.equal((await app.pages()).length, 1, 'a platform window opened');
    assert.equal((await app.readSettings()).servers[0].last_opened, 0);

    // The server comes up: the next check opens the platform, still pending since the launch.
    const late = await startPlatform({ discovery: true, port });
    t.after(() => late.close());
    await clickElement(local, '[data-recheck]');
    await connectMain(app, late.platform);
    await waitForVisibility(local, 'hidden');
    const opened = await waitForScreen(local, (screen) => screen.message === OPENED_AUTOMATICALLY, 'the opening’s message');
    assert.equal(opened.status, 'ok');
  });
});

// The platform's own offline copy: a service worker that keeps the home page
// and answers with it when the network fails.
const COPYING_HOME = `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Agenda</title></head>
<body><h1 id="where">Agenda du greffe</h1><script>
  navigator.serviceWorker.register('/agenda/copie.js', { scope: '/agenda/' })
    .then(() => navigator.serviceWorker.ready)
    .then(() => { window.__copyReady = true; });
</script></body></html>`;
const COPY_WORKER = `self.addEventListener('install', (event) => {
  event.waitUntil(caches.open('copie').then((cache) => cache.add('/agenda/')).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  if (event.request.mode !== 'navigate') return;
  event.respondWith(fetch(event.request).catch(() => caches.match(event.request, { ignoreSearch: true })));
});`;

test('a server opened before that no longer answers: the next launch opens the platform’s last copy and says so', async (t) => {
  const own = await startPlatform({ discovery: true });
  t.after(() => own.close());
  const { platform } = own;
  platform.setPage('/agenda/', COPYING_HOME);
  platform.setPage('/agenda/copie.js', COPY_WORKER, { contentType: 'text/javascript' });
  const settings = platformSettings(platform, { autoOpen: true });
  await withLocalScreen(t, { settings, trustCa: own.ca.certFile }, async (app, local) => {
    // A first launch opens the platform, which keeps its copy; the user then
    // closes both windows and the program ends.
    const first = await connectMain(app, platform);
    await waitFor(() => first.evaluate('window.__copyReady === true'), { what: 'the platform’s offline copy' });
    await app.closeWindow('Agenda \u2014 VORN Agenda');
    await waitForVisibility(local, 'visible');
    await app.closeWindow(LOCAL_TITLE);
    assert.deepEqual(await app.waitForExit(30000), { code: 0, signal: null });
    assert.ok((await app.readSettings()).servers[0].last_opened > 0);

    await own.close();
    await app.startAgain();
    const again = await app.connectPage({ url: homeAddress(platform) });
    await waitFor(() => again.evaluate(`document.readyState === 'complete' && document.getElementById('where')?.textContent`), {
      what: 'the copy of the home page',
    });
    assert.equal(await again.evaluate('navigator.serviceWorker.controller !== null'), true, 'the page did not come from the copy');

    const relaunched = await connectLocalScreen(app);
    await assertOnline(relaunched);
    const screen = await waitForScreen(relaunched, (shown) => shown.message === OFFLINE_COPY, 'the offline copy’s message');
    assert.deepEqual(
      { view: screen.view, status: screen.status, title: screen.title, detail: screen.detail },
      { view: 'home', status: 'down', title: 'Serveur injoignable', detail: PROBE_UNREACHABLE }
    );
    assert.deepEqual([screen.offlineHint, screen.offlineButton, screen.offlineNever], [true, true, false]);
    await waitForVisibility(relaunched, 'hidden');
  });
});
