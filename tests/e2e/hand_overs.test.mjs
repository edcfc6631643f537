// What a platform page hands over outside the program, through the real
// binary: the system opener (a recording xdg-open on PATH) and the local
// window brought forward by the settings route. A page's script alone starts
// neither, however often it navigates or asks for windows; a user's action
// (a click, a key, held down or not; not Escape, a modifier key alone or a
// shortcut of the menu) lets one hand-over through, and only one, whatever
// paths the page uses, also from the page that a clicked link leads to.
// What the program opens itself carries no action.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { sleep, waitFor } from './lib/harness.mjs';
import { click, clickUntil, waitForDocument, waitForVisibility } from './lib/pages.mjs';
import { SETTINGS_ROUTE } from './lib/platform_server.mjs';
import { openMain, platformSettings, startPlatform } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';
import { KEYSYM } from './lib/x11.mjs';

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

// Gives "main" the keyboard focus of the display, its page's field first.
async function focusPage(app, main, field) {
  const title = await main.evaluate('document.title');
  const window = await waitFor(
    async () => (await app.windowsOf()).find((w) => w.viewable && w.title.startsWith(title)),
    { what: `the window of ${title}` }
  );
  const x = await app.x11();
  await x.setInputFocus(window.id);
  await waitFor(() => main.evaluate('document.hasFocus()'), { what: 'the focus in "main"' });
  await main.evaluate(`document.getElementById(${JSON.stringify(field)}).focus(); true`);
  return x;
}

test('a key held down is one action, whichever path its handler hands over by', async (t) => {
  // The display server repeats a held key (Xvfb: a release and a press for
  // each repeat, which reach the page as fresh presses when they arrive
  // apart); the engine's input sends its repeats marked as such.
  const cases = [
    { what: 'window.open of another site, a key held', handler: "window.open('https://elsewhere.example/touche?n=' + n)", how: 'held' },
    { what: 'location set to mailto:, a key held', handler: "location.href = 'mailto:touche' + n + '@example.org'", how: 'held' },
    { what: 'window.open of another site, a press and 20 repeats', handler: "window.open('https://elsewhere.example/repete?n=' + n)", how: 'repeats' },
  ];
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    let before = 0;
    for (const [index, row] of cases.entries()) {
      const address = page(
        `/agenda/touche-${index}/`,
        `<input id="field"><script>
  window.__keydowns = 0;
  addEventListener('keydown', () => { const n = ++window.__keydowns; ${row.handler}; });
</script>`
      );
      await goTo(main, address);
      if (row.how === 'held') {
        const x = await focusPage(app, main, 'field');
        await x.holdKey(KEYSYM.a, 3000);
      } else {
        await main.evaluate(`document.getElementById('field').focus(); true`);
        const key = { key: 'a', code: 'KeyA', windowsVirtualKeyCode: 65 };
        await main.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
        for (let i = 0; i < 20; i += 1) await main.send('Input.dispatchKeyEvent', { type: 'keyDown', autoRepeat: true, ...key });
        await main.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
      }
      // The presses have reached the page; then time for a late hand-over.
      // A held key gives over 20 within its 3 s. Each event sent through
      // DevTools is answered once the page has handled it, so the sent ones
      // are in by now, less any the engine dropped (seen once, under load:
      // 20 of 21); a press and repeats are what the case needs.
      const least = row.how === 'held' ? 21 : 2;
      await waitFor(
        async () => {
          const keydowns = await main.evaluate('window.__keydowns');
          if (keydowns < least) throw new Error(`${keydowns} so far`);
          return true;
        },
        { what: `${row.what}: ${least} keydowns or more` }
      );
      await sleep(1500);
      const calls = (await app.openerCalls()).slice(before);
      assert.equal(calls.length, 1, `${row.what}: ${JSON.stringify(calls)}`);
      before += calls.length;
      assert.equal(await main.evaluate('location.href'), address);
    }
  });
});

// Keysyms of the keys that the next test presses.
const KEY = { Control_L: 0xffe3, Shift_L: 0xffe1, Escape: 0xff1b, Return: 0xff0d, equal: 0x3d, 0: 0x30, b: 0x62, c: 0x63 };

test('Escape, a modifier alone and the menu\'s shortcuts are no action; other keys and a click are', async (t) => {
  // Real presses on the display's keyboard (XTEST), into the page's text
  // field; after each, the page's script (not the user) sets its address to
  // mailto:, which the opener gets only on an action not yet used. The
  // menu takes its shortcuts (the zoom, and Ctrl+C outside a text field):
  // their key's press never reaches the page, only the modifier's press and
  // the releases do. Ctrl+C in a text field is the page's own copy, which the
  // web engine takes before the menu, and counts as in a browser.
  const rows = [
    { what: 'Control alone', keys: [KEY.Control_L], handOvers: 0 },
    { what: 'Shift alone', keys: [KEY.Shift_L], handOvers: 0 },
    { what: 'Escape', keys: [KEY.Escape], handOvers: 0 },
    { what: 'Ctrl+= (the menu zooms in)', keys: [KEY.Control_L, KEY.equal], handOvers: 0, zoom: 1.1 },
    { what: 'Ctrl+0 (the menu resets the zoom)', keys: [KEY.Control_L, KEY[0]], handOvers: 0, zoom: 1 },
    { what: 'a letter', keys: [KEY.b], handOvers: 1 },
    { what: 'Enter', keys: [KEY.Return], handOvers: 1 },
    { what: 'Ctrl+C in the text field (the page copies)', keys: [KEY.Control_L, KEY.c], handOvers: 1 },
    { what: 'Ctrl+C outside a text field (the menu copies)', keys: [KEY.Control_L, KEY.c], handOvers: 0, outside: true },
    { what: 'a click', handOvers: 1 },
  ];
  const address = page(
    '/agenda/touches/',
    `<input id="field"><button id="press" style="width:200px;height:60px">Appuyer</button><script>
  window.__keyups = 0;
  addEventListener('keyup', (event) => { if (event.isTrusted) window.__keyups += 1; }, true);
</script>`
  );
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await goTo(main, address);
    const x = await focusPage(app, main, 'field');
    let before = 0;
    for (const [index, row] of rows.entries()) {
      if (row.keys) {
        // Whether a text field has the focus reaches the engine's side of the
        // view a moment after the page changes it, so the field keeps it from
        // the start; a row outside it gets a document of its own, where no
        // field has had it.
        if (row.outside) await goTo(main, address);
        await main.evaluate('window.__keyups = 0; true');
        await x.typeKeys(row.keys);
        // Every release reaches the page, a shortcut's too.
        await waitFor(() => main.evaluate(`window.__keyups === ${row.keys.length}`), {
          what: `${row.what}: the releases in the page`,
        });
        if (row.zoom !== undefined) {
          await waitFor(async () => Math.abs((await main.evaluate('window.devicePixelRatio')) - row.zoom) < 1e-6, {
            what: `${row.what}: the page at ${row.zoom}`,
          });
        }
      } else {
        await click(main, 'press');
      }
      const mailto = `mailto:ligne-${index}@example.org`;
      await main.evaluate(`location.href = ${JSON.stringify(mailto)}; true`);
      if (row.handOvers > 0) await waitFor(async () => (await app.openerCalls()).length > before, { what: `${row.what}: the opener` });
      // Time for a late hand-over.
      await sleep(1500);
      const calls = (await app.openerCalls()).slice(before);
      assert.deepEqual(calls, row.handOvers > 0 ? [[mailto]] : [], row.what);
      before += calls.length;
      assert.equal(await main.evaluate('location.href'), address);
    }
  });
});

test('one click hands over once, whatever mix of paths its handler uses', async (t) => {
  const outside = "window.open('https://elsewhere.example/fenetre')";
  const cases = [
    { what: 'window.open of another site, then mailto:', handler: `${outside}; location.href = 'mailto:mixte@example.org';` },
    { what: 'mailto:, then window.open of another site', handler: `location.href = 'mailto:mixte@example.org'; ${outside};` },
    { what: 'window.open of another site, then the settings route', handler: `${outside}; location.href = ${JSON.stringify(SETTINGS_ROUTE)};` },
    { what: 'the settings route, then window.open of another site', handler: `location.href = ${JSON.stringify(SETTINGS_ROUTE)}; ${outside};` },
  ];
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await waitForVisibility(local, 'hidden');
    await recordServerSettings(local);
    let before = 0;
    let raisedBefore = 0;
    for (const [index, row] of cases.entries()) {
      const address = page(
        `/agenda/mixte-${index}/`,
        `<button id="both" style="width:200px;height:60px">Les deux</button><script>
  document.getElementById('both').addEventListener('click', () => { ${row.handler} });
</script>`
      );
      await goTo(main, address);
      await click(main, 'both');
      await waitFor(
        async () => (await app.openerCalls()).length + (await local.evaluate('window.__serverSettingsCalls')) > before + raisedBefore,
        { what: `a hand-over of ${row.what}` }
      );
      await sleep(1500);
      const calls = (await app.openerCalls()).slice(before);
      const raised = (await local.evaluate('window.__serverSettingsCalls')) - raisedBefore;
      assert.equal(calls.length + raised, 1, `${row.what}: ${JSON.stringify(calls)}, raised ${raised} times`);
      before += calls.length;
      raisedBefore += raised;
      assert.equal(await main.evaluate('location.href'), address);
    }
  });
});

// The body of an exit page of the server: an app page whose own script
// leaves for `destination` in the way `how` says, with a button that does
// nothing ("stay") and `extra`.
function exitBody(how, destination, extra = '') {
  const leave = {
    replace: `<script>location.replace(${JSON.stringify(destination)});</script>`,
    refresh: `<meta http-equiv="refresh" content="0;url=${destination}">`,
    href: `<script>location.href = ${JSON.stringify(destination)};</script>`,
  }[how];
  return `<p>Vous quittez l’agenda.</p><button id="stay" style="width:200px;height:60px">Rester</button>${extra}${leave}`;
}

test('a clicked link to an exit page of the server lets that page hand over, once', async (t) => {
  const cases = [
    { how: 'replace', destination: 'https://elsewhere.example/depart?via=replace' },
    { how: 'refresh', destination: 'https://elsewhere.example/depart?via=refresh' },
    { how: 'href', destination: 'mailto:sortie@example.org' },
  ];
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    let before = 0;
    for (const row of cases) {
      const exitPath = `/agenda/sortie-${row.how}/`;
      const exit = page(exitPath, exitBody(row.how, row.destination));
      const start = page(
        `/agenda/depart-${row.how}/`,
        `<a id="leave" href="${exit}" style="display:block;width:200px;height:60px">Partir</a>`
      );
      // Reached by the page's script alone, the exit page opens nothing.
      await goTo(main, start);
      await goTo(main, exit);
      await sleep(1500);
      assert.deepEqual((await app.openerCalls()).slice(before), [], row.how);

      // Reached by a click, it opens its destination once.
      await goTo(main, start);
      const served = platform.served(exitPath).length;
      await clickUntil(main, '#leave', () => platform.served(exitPath).length > served);
      await waitFor(async () => (await app.openerCalls()).length > before, { what: `the ${row.how} exit` });
      await waitForDocument(main, exit);
      await sleep(1500);
      assert.deepEqual((await app.openerCalls()).slice(before), [[row.destination]], row.how);
      before += 1;
    }
  });
});

test('a click on a same-origin frame\'s link to mailto: in the top frame counts as the page\'s action', async (t) => {
  page(
    '/agenda/cadre-haut/',
    `<a id="link" target="_top" href="mailto:cadre@example.org" style="display:block;width:100vw;height:100vh">Écrire</a>
<script>document.getElementById('link').addEventListener('click', () => { parent.__frameClicks += 1; });</script>`
  );
  const framed = page(
    '/agenda/cadre-page/',
    `<iframe id="frame" src="/agenda/cadre-haut/" style="border:0;width:400px;height:200px"></iframe>
<script>window.__frameClicks = 0;</script>`
  );
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await goTo(main, framed);
    await waitFor(() => main.evaluate(`document.getElementById('frame').contentDocument?.readyState === 'complete'`), {
      what: 'the frame',
    });
    await clickUntil(main, '#frame', 'window.__frameClicks > 0');
    await waitFor(async () => (await app.openerCalls()).length > 0, { what: 'the frame\'s mailto: address' });
    await sleep(1500);
    assert.deepEqual(await app.openerCalls(), [['mailto:cadre@example.org']]);
    assert.equal(await main.evaluate('location.href'), framed);
  });
});

test('what the program opens itself carries no action: its first page, menu pages, a program link', async (t) => {
  // A server of its own, whose first page, menu pages and a program link's
  // page leave the program; before the program opens the last ones, the
  // user clicks in "main". The first page still hands over on its own
  // user's click, by a navigation that the engine reports as a redirect, as
  // it reports the exit pages' own.
  const own = await startPlatform();
  t.after(() => own.close());
  const exits = own.platform;
  const elsewhere = (via) => `https://elsewhere.example/depart?via=${via}`;
  const exit = (path, how, via, extra = '') =>
    exits.setPage(path, `<!doctype html><meta charset="utf-8"><title>${path}</title>${exitBody(how, elsewhere(via), extra)}`);
  exit('/agenda/', 'replace', 'premiere',
    `<button id="write" style="width:200px;height:60px" onclick="location.replace('mailto:premiere@example.org')">Écrire</button>`);
  exit('/agenda/notes/', 'replace', 'menu');
  exits.setRedirect('/agenda/tableau/', elsewhere('redirection'));
  exit('/agenda/sortie-lien/', 'refresh', 'lien');
  const first = [['mailto:premiere@example.org']];
  await withLocalScreen(t, { settings: platformSettings(exits), trustCa: own.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, exits);
    await sleep(1500);
    assert.deepEqual(await app.openerCalls(), []);
    await click(main, 'write');
    await waitFor(async () => (await app.openerCalls()).length > 0, { what: 'the first page\'s mailto: address' });
    await sleep(500);
    assert.deepEqual(await app.openerCalls(), first);

    // Menu pages (as the menu opens them), one the server redirects outside.
    await click(main, 'stay');
    assert.deepEqual(await local.invoke('open_platform', { target: 'notes' }), { ok: true, value: null });
    await waitForDocument(main, exits.url('/agenda/notes/'));
    await sleep(1500);
    assert.deepEqual(await app.openerCalls(), first);
    await click(main, 'stay');
    assert.deepEqual(await local.invoke('open_platform', { target: 'board' }), { ok: true, value: null });
    await waitFor(() => exits.served('/agenda/tableau/').length > 0, { what: 'the redirected menu page' });
    await sleep(1500);
    assert.deepEqual(await app.openerCalls(), first);

    await click(main, 'stay');
    const second = await app.launchAgain(['vorn-agenda://open?path=%2Fagenda%2Fsortie-lien%2F']);
    assert.equal(second.code, 0, second.stderr);
    await waitForDocument(main, exits.url('/agenda/sortie-lien/'));
    await sleep(1500);
    assert.deepEqual(await app.openerCalls(), first);
  });
});
