// What a platform page's navigations hand over outside the program, through
// the real binary: the system opener (a recording xdg-open on PATH) and the
// local window brought forward by the settings route. A page's script alone
// starts neither, however often it navigates; a user's action (a click)
// lets one hand-over through, and only one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { sleep, waitFor } from './lib/harness.mjs';
import { click, waitForDocument, waitForVisibility } from './lib/pages.mjs';
import { SETTINGS_ROUTE } from './lib/platform_server.mjs';
import { openMain, platformSettings, startPlatform } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

let server;
let platform;

before(async () => {
  server = await startPlatform();
  platform = server.platform;
});

after(async () => {
  await server?.close();
});

function withApp(t, body) {
  return withLocalScreen(t, { settings: platformSettings(platform), trustCa: server.ca.certFile }, body);
}

// The engine drops a frame's navigations beyond 200 within 10 s: a flood
// that follows another waits that long.
const NAVIGATION_WINDOW_MS = 10500;

async function goTo(page, address) {
  await page.evaluate(`location.href = ${JSON.stringify(address)}`);
  await waitForDocument(page, address);
}

// A page of the platform whose body is `body`.
function page(path, body) {
  platform.setPage(path, `<!doctype html><meta charset="utf-8"><title>${path}</title>${body}`);
  return platform.url(path);
}

// Counts the local screen's calls of showServerSettings (its own function
// still runs).
async function recordServerSettings(local) {
  await local.evaluate(`(() => {
    const own = window.showServerSettings;
    window.__serverSettingsCalls = 0;
    window.showServerSettings = function () {
      window.__serverSettingsCalls += 1;
      return typeof own === 'function' ? own.apply(this, arguments) : undefined;
    };
  })()`);
}

test('a page that floods the opener while it loads starts nothing; a click then starts it once', async (t) => {
  // The flood runs in the page's first script, before the document has even
  // loaded; the button does it again within a click.
  const flood = page(
    '/agenda/inonde/',
    `<button id="again" style="width:200px;height:60px">Encore</button><script>
  window.flood = () => {
    for (let i = 0; i < 300; i += 1) location.href = 'https://phish.example/login?n=' + i;
  };
  window.flood();
  document.getElementById('again').addEventListener('click', () => window.flood());
</script>`
  );
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await goTo(main, flood);
    await sleep(1500);
    assert.deepEqual(await app.openerCalls(), []);
    assert.equal(await main.evaluate('location.href'), flood);

    await sleep(NAVIGATION_WINDOW_MS);
    await click(main, 'again');
    await waitFor(async () => (await app.openerCalls()).length > 0, { what: 'the opener' });
    await sleep(1500);
    const calls = await app.openerCalls();
    assert.equal(calls.length, 1, JSON.stringify(calls));
    assert.match(calls[0][0], /^https:\/\/phish\.example\/login\?n=\d+$/);
    assert.equal(await main.evaluate('location.href'), flood);
  });
});

test('a timer that assigns mailto: again and again starts nothing, nor does a click elsewhere more than once', async (t) => {
  const timer = page(
    '/agenda/minuterie/',
    `<button id="elsewhere" style="width:200px;height:60px">Ailleurs</button><script>
  window.__sent = 0;
  const send = () => {
    location.href = 'mailto:boucle' + window.__sent + '@example.org';
    window.__sent += 1;
    if (window.__sent < 40) setTimeout(send, 50);
  };
  window.startTimer = () => { window.__sent = 0; send(); };
  window.startTimer();
</script>`
  );
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await goTo(main, timer);
    await waitFor(() => main.evaluate('window.__sent === 40'), { what: 'the 40 assignments' });
    await sleep(500);
    assert.deepEqual(await app.openerCalls(), []);

    // A click on the page, then the timer again: at most the one action's
    // hand-over.
    await click(main, 'elsewhere');
    await main.evaluate('window.startTimer(); true');
    await waitFor(() => main.evaluate('window.__sent === 40'), { what: 'the 40 assignments again' });
    await sleep(500);
    assert.ok((await app.openerCalls()).length <= 1, JSON.stringify(await app.openerCalls()));
  });
});

test('script assignments of the settings route do not raise the local window; a clicked one does, once', async (t) => {
  const route = page(
    '/agenda/route/',
    `<button id="raise" style="width:200px;height:60px">Réglages</button><script>
  window.raise = () => {
    for (let i = 0; i < 200; i += 1) location.href = ${JSON.stringify(SETTINGS_ROUTE)} + '?n=' + i;
  };
  document.getElementById('raise').addEventListener('click', () => window.raise());
</script>`
  );
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await waitForVisibility(local, 'hidden');
    await recordServerSettings(local);
    await goTo(main, route);

    await main.evaluate('window.raise(); true');
    await sleep(1500);
    assert.equal(await local.evaluate('window.__serverSettingsCalls'), 0);
    assert.equal(await local.evaluate('document.visibilityState'), 'hidden');

    await sleep(NAVIGATION_WINDOW_MS);
    await click(main, 'raise');
    await waitFor(() => local.evaluate('window.__serverSettingsCalls > 0'), { what: 'showServerSettings()' });
    await sleep(1500);
    assert.equal(await local.evaluate('window.__serverSettingsCalls'), 1);
    await waitForVisibility(local, 'visible');
    assert.deepEqual(await app.openerCalls(), []);
  });
});

test('a clicked mailto: link and a click handler that assigns tel: reach the opener', async (t) => {
  const handler = page(
    '/agenda/appeler/',
    `<button id="call" style="width:200px;height:60px">Appeler</button><script>
  document.getElementById('call').addEventListener('click', () => { location.href = 'tel:+33123456789'; });
</script>`
  );
  // A page that allows no script at all still has its clicks counted.
  const strict = page(
    '/agenda/strict/',
    `<meta http-equiv="Content-Security-Policy" content="script-src 'none'">
<a id="write" href="mailto:strict@example.org" style="display:block;width:200px;height:60px">Écrire</a>`
  );
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const links = platform.url('/agenda/links/');
    await goTo(main, links);
    await click(main, 'mailto');
    await waitFor(async () => (await app.openerCalls()).length === 1, { what: 'the mailto: address' });

    await goTo(main, handler);
    await click(main, 'call');
    await waitFor(async () => (await app.openerCalls()).length === 2, { what: 'the tel: address' });

    await goTo(main, strict);
    await click(main, 'write');
    await waitFor(async () => (await app.openerCalls()).length === 3, { what: 'the strict page\'s address' });
    await sleep(500);
    assert.deepEqual(await app.openerCalls(), [
      ['mailto:greffe@example.org?subject=Audience'],
      ['tel:+33123456789'],
      ['mailto:strict@example.org'],
    ]);
    assert.equal(await main.evaluate('location.href'), strict);
  });
});
