// A platform page's dialogs through the real binary: alert(), confirm(),
// prompt() and the leave-page question answered from the keyboard of the
// test display in a French box attached to the page's window; a loop of
// dialogs offered the stop, which holds through the page's own reloads and
// moves until the user acts in the page or the program navigates it; the
// leave-page question of a page the user has used asked even then; a long
// message kept within the screen; a frame's dialog named as the frame's; a
// close request on the window of a dialog, or of a loop of them, closing it
// while the program goes on.
//
// While a dialog waits, the web engine runs nothing (framework/qt/README.md):
// no DevTools answer comes until it ends, so the dialogs are found and
// answered through the display (lib/x11.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { sleep, waitFor, within } from './lib/harness.mjs';
import { click, openMain, platformSettings, startPlatform, waitForDocument } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const KEY = { Return: 0xff0d, Escape: 0xff1b, Tab: 0xff09, space: 0x20, Control_L: 0xffe3, comma: 0x2c, a: 0x61 };
const keysOf = (word) => [...word].map((letter) => letter.charCodeAt(0)); // lower-case Latin letters
const MAIN_TITLE = 'Dialogues \u2014 VORN Agenda';
const LEAVE_TITLE = 'Quitter cette page ?';

let server;
let platform;

const page = (title, body) =>
  `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>${title}</title></head><body>${body}</body></html>`;

const HOME_PAGE = page('Dialogues', '<button id="here" style="width:200px;height:60px">Ici</button>');

// Pages that ask again from within each of their loads, each in its own way.
const LOOPS = {
  '/agenda/boucle-recharge/': `onload = () => { alert('Boucle'); location.reload(); };`,
  '/agenda/boucle-adresse/': `onload = () => { alert('Boucle'); location.href = location.pathname + '?n=' + Math.random(); };`,
  '/agenda/boucle-ecrite/': `onload = () => {
    alert('Boucle');
    document.open();
    document.write('<p>R\u00e9\u00e9crite</p>');
    document.close();
    location.href = location.pathname + '?n=' + Math.random();
  };`,
};

before(async () => {
  server = await startPlatform();
  platform = server.platform;
  platform.setPage('/agenda/', HOME_PAGE);
  for (const [path, script] of Object.entries(LOOPS)) platform.setPage(path, page('Boucle', `<script>${script}</script>`));
  platform.setPage('/agenda/depart/', page('D\u00e9part', `<script>onload = () => {
    alert('D\u00e9part');
    location.href = '/agenda/formulaire/';
  };</script>`));
  platform.setPage('/agenda/formulaire/', page('Formulaire', `<input id="champ"><script>
    addEventListener('beforeunload', (event) => {
      event.preventDefault();
      event.returnValue = '';
    });
    window.__keys = [];
    addEventListener('keydown', (event) => window.__keys.push(event.key));
    onload = () => {
      alert('Formulaire');
      window.__loaded = true;
    };
  </script>`));
  platform.setPage('/agenda/cadre-opaque/', page('Cadre', `<iframe sandbox="allow-scripts allow-modals"
    srcdoc="<script>prompt('Mot de passe VORN :')</script>"></iframe>`));
  platform.setPage('/agenda/cadre-autre/', page('Cadre', `<iframe src="${platform.otherOrigin}/agenda/cadre-dedans/"></iframe>`));
  platform.setPage('/agenda/cadre-dedans/', page('Dedans', `<script>prompt('Mot de passe VORN :')</script>`));
});

after(async () => {
  await server?.close();
});

function withApp(t, body) {
  return withLocalScreen(t, { settings: platformSettings(platform), trustCa: server.ca.certFile }, body);
}

const dialogTitle = () => `Message de ${platform.origin}`;

// The shown dialog box with this title other than `seen` (ids), once it
// has kept the keyboard focus, which the box takes when it opens, for a
// moment: a box that ended right before it may hand the focus back to its
// window a little later, and keys typed then would go to the page.
async function waitForDialog(app, title, seen = []) {
  const x = await app.x11();
  const box = await waitFor(
    async () => (await app.windowsOf()).find((w) => w.viewable && w.title === title && !seen.includes(w.id)),
    { what: `the dialog "${title}"` }
  );
  await waitFor(
    async () => (await x.inputFocus()) === box.id && (await sleep(200), (await x.inputFocus()) === box.id),
    { what: `the focus staying in the dialog "${title}"` }
  );
  return box;
}

// `promise`, or a failure when it has not settled within the time a
// waitFor gives: an engine still held by a dialog answers nothing.
const answered = (promise, what) => within(promise, 20000, what);

// The page's value of `expression`, asked once its dialogs should have ended.
const read = (page, expression) => answered(page.evaluate(expression), expression);

async function shownDialogs(app, title) {
  return (await app.windowsOf()).filter((w) => w.viewable && w.title === title);
}

// Runs `expression` in the page without waiting for its end: the engine
// answers nothing while the dialog it opens waits.
function start(page, expression) {
  page.send('Runtime.evaluate', { expression }).catch(() => {});
}

// Chooses the stop in `box` (as waitForDialog gives it), which offers it:
// from OK, the next in the box; the box is then gone.
async function chooseStop(app, x, box) {
  for (const key of [KEY.Tab, KEY.space, KEY.Return]) await x.typeKeys([key]);
  await waitFor(async () => !(await shownDialogs(app, dialogTitle())).some((w) => w.id === box.id), {
    what: 'the box with the stop answered',
  });
}

// Waits until the server has served `path` `times` more times, failing as
// soon as a box of the page shows.
async function loadsWithoutABox(app, path, times) {
  const goal = platform.served(path).length + times;
  const deadline = Date.now() + 20000;
  while (platform.served(path).length < goal) {
    // Listed again when a window goes away while the list is read.
    const { shown } = await waitFor(async () => ({ shown: await shownDialogs(app, dialogTitle()) }), {
      what: 'the list of the shown windows',
    });
    assert.deepEqual(shown.map((w) => w.title), [], `no box while ${path} loads again`);
    assert.ok(Date.now() < deadline, `${path} loaded ${times} more times within 20 s`);
    await sleep(50);
  }
}

// Starts `for (;;) alert(…)` in "main" and answers its first dialog: the next
// one comes right after it. Answers the ids of both boxes.
async function startLoop(app, main) {
  start(main, `for (let i = 0; ; i += 1) alert('Encore ' + i);`);
  const x = await app.x11();
  const first = await waitForDialog(app, dialogTitle());
  await x.typeKeys([KEY.Return]);
  const second = await waitForDialog(app, dialogTitle(), [first.id]);
  return [first.id, second.id];
}

test('a page\u2019s dialogs answer what the user chose, in a French box of their own window', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const x = await app.x11();
    const mainWindow = (await app.windowsOf()).find((w) => w.viewable && w.title === MAIN_TITLE);

    // alert(): the box belongs to "main" and the script goes on once it is answered.
    start(main, `window.__answers = [alert('Audience déplacée'), 'after alert'];`);
    const box = await waitForDialog(app, dialogTitle());
    const transientFor = await x.property(box.id, 'WM_TRANSIENT_FOR');
    assert.equal(transientFor.value.readUInt32LE(0), mainWindow.id);
    // A local command sent while it waits gets its answer once it ends.
    const state = local.invoke('desktop_state');
    await x.typeKeys([KEY.Return]);
    assert.equal((await answered(state, 'desktop_state')).value.platform_open, true);
    assert.deepEqual(await read(main, 'window.__answers'), [null, 'after alert']);

    const cases = [
      ['confirm, OK', `confirm('Supprimer l\u2019audience ?')`, [KEY.Return], true],
      ['confirm, cancelled', `confirm('Supprimer l\u2019audience ?')`, [KEY.Escape], false],
      ['prompt, its proposal', `prompt('Nom ?', 'Martin')`, [KEY.Return], 'Martin'],
      ['prompt, typed', `prompt('Nom ?', 'Martin')`, [...keysOf('lea'), KEY.Return], 'lea'],
      ['prompt, cancelled', `prompt('Nom ?', 'Martin')`, [KEY.Escape], null],
    ];
    for (const [what, call, keys, answer] of cases) {
      await main.evaluate('window.__answer = undefined');
      start(main, `window.__answer = ${call};`);
      await waitForDialog(app, dialogTitle());
      for (const key of keys) await x.typeKeys([key]);
      await waitFor(() => read(main, 'window.__answer !== undefined'), { what });
      assert.equal(await read(main, 'window.__answer'), answer, what);
    }

    // The leave-page question, in French: staying keeps the page, leaving leaves.
    const home = await main.evaluate('location.href');
    await main.evaluate(`addEventListener('beforeunload', (event) => {
      event.preventDefault();
      event.returnValue = '';
    }); true`);
    await click(main, 'here'); // the engine asks only a page the user has used
    start(main, `location.href = ${JSON.stringify(platform.url('/agenda/notes/'))}`);
    await waitForDialog(app, LEAVE_TITLE);
    await x.typeKeys([KEY.Escape]);
    await waitFor(async () => (await shownDialogs(app, LEAVE_TITLE)).length === 0, { what: 'the question answered' });
    await sleep(500);
    assert.equal(await read(main, 'location.href'), home);
    start(main, `location.href = ${JSON.stringify(platform.url('/agenda/notes/'))}`);
    await waitForDialog(app, LEAVE_TITLE);
    await x.typeKeys([KEY.Return]);
    await waitForDocument(main, platform.url('/agenda/notes/'));
  });
});

test('a loop of dialogs is offered the stop; once chosen the page gets its answers at once', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const x = await app.x11();
    const seen = await startLoop(app, main);
    // While the loop's dialog waits, Qt's side of the program goes on: the
    // menu's key for the server settings brings the local window back.
    const mainWindow = (await app.windowsOf()).find((w) => w.viewable && w.title === MAIN_TITLE);
    await x.setInputFocus(mainWindow.id);
    await x.typeKeys([KEY.Control_L, KEY.comma]);
    const localWindow = await waitFor(
      async () => (await app.windowsOf()).find((w) => w.viewable && w.title === 'VORN Agenda'),
      { what: 'the local window' }
    );
    await waitFor(async () => (await x.inputFocus()) === localWindow.id, { what: 'the focus in the local window' });
    // The second dialog, right after the first, offers the stop: from OK,
    // the next in the box; chosen, then the dialog answered.
    const [box] = await shownDialogs(app, dialogTitle());
    await x.setInputFocus(box.id);
    for (const key of [KEY.Tab, KEY.space, KEY.Return]) await x.typeKeys([key]);

    // The loop goes on without a box, and so does the program.
    const state = await answered(local.invoke('desktop_state'), 'desktop_state after the stop');
    assert.equal(state.value.platform_open, true);
    await sleep(1000);
    assert.deepEqual(await shownDialogs(app, dialogTitle()), []);
    assert.ok(!(await app.windowsOf()).some((w) => seen.includes(w.id) && w.viewable));

    // The window still closes, the stopped loop running in its page.
    await app.closeWindow(MAIN_TITLE);
    await waitFor(async () => !(await app.shownTitles()).includes(MAIN_TITLE), { what: '"main" closed' });
    assert.equal((await answered(local.invoke('desktop_state'), 'desktop_state')).value.platform_open, false);
  });
});

test('closing the window of a dialog loop closes it, and the program goes on', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const size = await main.evaluate('[window.innerWidth, window.innerHeight]');
    await local.evaluate('window.__refreshed = 0; window.refreshDesktopState = () => { window.__refreshed += 1; }');
    await startLoop(app, main);

    await app.closeWindow(MAIN_TITLE);
    await waitFor(async () => (await app.shownTitles()).join('|') === 'VORN Agenda', {
      what: '"main" and its dialog closed, the local window shown',
    });
    await waitFor(() => read(local, 'window.__refreshed === 1'), { what: 'refreshDesktopState()' });
    const { width, height } = (await app.readSettings()).window;
    assert.deepEqual([width, height], size);
    assert.equal((await answered(local.invoke('desktop_state'), 'desktop_state')).value.platform_open, false);
    assert.equal(app.exit, null);

    // "main" opens again, and its dialogs are shown again.
    const again = await openMain(app, local, platform);
    start(again, `window.__answer = confirm('De nouveau ?');`);
    await waitForDialog(app, dialogTitle());
    await (await app.x11()).typeKeys([KEY.Return]);
    await waitFor(() => read(again, 'window.__answer === true'), { what: 'the new window\u2019s confirm()' });
  });
});

test('a page that reloads or moves itself from within its load keeps the stop until the program navigates it', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const x = await app.x11();
    for (const path of Object.keys(LOOPS)) {
      start(main, `location.href = ${JSON.stringify(platform.url(path))}`);
      const first = await waitForDialog(app, dialogTitle());
      await x.typeKeys([KEY.Return]);
      // The next load's box comes right after the first: the stop offered, chosen.
      await chooseStop(app, x, await waitForDialog(app, dialogTitle(), [first.id]));
      await loadsWithoutABox(app, path, 5);

      // The program's navigation (the local screen's "home") ends the stop.
      // The page's own reload may replace it before it commits, as the
      // engine lets a navigation replace another: it is asked again.
      await waitFor(
        async () => {
          assert.deepEqual(await answered(local.invoke('open_platform', {}), 'open_platform'), { ok: true, value: null });
          await sleep(500);
          return main.evaluate(`location.href === ${JSON.stringify(platform.url('/agenda/'))} && document.readyState === 'complete'`);
        },
        { what: 'the program\u2019s navigation to the home page' }
      );
      start(main, `window.__answer = confirm('De nouveau ?');`);
      await waitForDialog(app, dialogTitle());
      await x.typeKeys([KEY.Return]);
      await waitFor(() => read(main, 'window.__answer === true'), { what: `the confirm() after ${path}` });
    }
  });
});

test('the stop goes with the page to its next document until the user acts there; that page\u2019s leave-page question is asked', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const x = await app.x11();
    start(main, `alert('Avant'); location.href = '/agenda/depart/';`);
    const first = await waitForDialog(app, dialogTitle());
    await x.typeKeys([KEY.Return]);
    await chooseStop(app, x, await waitForDialog(app, dialogTitle(), [first.id]));

    // The form's alert at its load was answered without a box, and so is its confirm().
    await waitFor(() => read(main, `location.pathname === '/agenda/formulaire/' && window.__loaded === true`), {
      what: 'the form loaded, its alert answered at once',
    });
    assert.equal(await read(main, `confirm('Enregistrer ?')`), false);
    // Escape in the page is no action of the user's.
    const formWindow = await waitFor(
      async () => (await app.windowsOf()).find((w) => w.viewable && w.title === 'Formulaire \u2014 VORN Agenda'),
      { what: 'the form\u2019s window' }
    );
    await x.setInputFocus(formWindow.id);
    await x.typeKeys([KEY.Escape]);
    await waitFor(() => read(main, `window.__keys.join() === 'Escape'`), { what: 'Escape in the page' });
    assert.equal(await read(main, `confirm('Enregistrer ?')`), false);
    // A key typed in the page is one: the page's dialogs are shown again.
    await x.typeKeys([KEY.a]);
    await waitFor(() => read(main, `window.__keys.join() === 'Escape,a'`), { what: 'a key typed in the page' });
    start(main, `window.__answer = confirm('Enregistrer ?');`);
    await waitForDialog(app, dialogTitle());
    await x.typeKeys([KEY.Return]);
    await waitFor(() => read(main, 'window.__answer === true'), { what: 'the confirm() answered' });

    // Stopped again by a loop of the page, which then leaves by itself: the
    // user, who has typed in it, is asked.
    start(main, `for (let i = 0; i < 3; i += 1) alert('Encore ' + i); window.__looped = true;`);
    const again = await waitForDialog(app, dialogTitle());
    await x.typeKeys([KEY.Return]);
    await chooseStop(app, x, await waitForDialog(app, dialogTitle(), [again.id]));
    await waitFor(() => read(main, 'window.__looped === true'), { what: 'the loop stopped' });
    start(main, `setTimeout(() => { location.href = '/agenda/'; }, 0); true`);
    await waitForDialog(app, LEAVE_TITLE);
    await x.typeKeys([KEY.Escape]);
    await waitFor(async () => (await shownDialogs(app, LEAVE_TITLE)).length === 0, { what: 'the question answered' });
    await sleep(500);
    assert.equal(await read(main, 'location.pathname'), '/agenda/formulaire/');
  });
});

test('a platform window reopened on a page that reloads itself offers the stop on its second box again', async (t) => {
  const home = platform.url('/agenda/');
  platform.setPage('/agenda/', page('Dialogues', `<script>${LOOPS['/agenda/boucle-recharge/']}</script>`));
  t.after(() => platform.setPage('/agenda/', HOME_PAGE));
  await withApp(t, async (app, local) => {
    const x = await app.x11();
    for (const opening of ['first', 'second']) {
      // Answered once the box no longer holds the engine.
      const opened = local.invoke('open_platform', {});
      const first = await waitForDialog(app, dialogTitle());
      await x.typeKeys([KEY.Return]);
      await chooseStop(app, x, await waitForDialog(app, dialogTitle(), [first.id]));
      assert.deepEqual(await answered(opened, `open_platform (${opening})`), { ok: true, value: null });
      await loadsWithoutABox(app, '/agenda/', 5);
      if (opening === 'first') {
        await app.closeWindow(MAIN_TITLE);
        await waitFor(async () => (await app.shownTitles()).join('|') === 'VORN Agenda', { what: `"main" closed (${home})` });
      }
    }
  });
});

test('a long message scrolls in a box that stays within the screen', async (t) => {
  const screen = { width: 1024, height: 768 };
  const options = { settings: platformSettings(platform), trustCa: server.ca.certFile, windowManager: 'openbox', screen };
  await withLocalScreen(t, options, async (app, local) => {
    const main = await openMain(app, local, platform);
    const x = await app.x11();
    // Each message takes the room the screen gives in its direction.
    const rows = [
      ['ten thousand lines', `'ligne\\n'.repeat(10000)`, 'height'],
      ['a word of a hundred thousand letters', `'x'.repeat(100000)`, 'width'],
    ];
    for (const [what, message, filled] of rows) {
      await main.evaluate('window.__answered = false');
      start(main, `alert(${message}); window.__answered = true;`);
      const box = await waitFor(
        async () => (await x.framedWindows()).find((w) => w.pid === app.pid && w.title === dialogTitle()),
        { what: `the box of ${what}` }
      );
      const { frame } = box;
      const within = frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
        frame.y + frame.height <= screen.height;
      assert.ok(within, `${what}: the box ${JSON.stringify(frame)} within the screen ${JSON.stringify(screen)}`);
      assert.ok(frame[filled] >= screen[filled] / 2, `${what}: the box ${JSON.stringify(frame)} shows its message`);
      await waitFor(async () => (await x.inputFocus()) === box.id, { what: `the focus in the box of ${what}` });
      await x.typeKeys([KEY.Return]);
      await waitFor(() => read(main, 'window.__answered === true'), { what: `the box of ${what} answered` });
      await waitFor(async () => !(await x.framedWindows()).some((w) => w.id === box.id), { what: `the box of ${what} gone` });
    }
  });
});

test('a frame\u2019s dialog says that it comes from a frame embedded in the page', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const x = await app.x11();
    const rows = [
      ['/agenda/cadre-opaque/', 'Message d\u2019un cadre int\u00e9gr\u00e9 \u00e0 la page'],
      ['/agenda/cadre-autre/', `Message d\u2019un cadre int\u00e9gr\u00e9 (${platform.otherOrigin})`],
    ];
    for (const [path, title] of rows) {
      start(main, `location.href = ${JSON.stringify(platform.url(path))}`);
      await waitForDialog(app, title);
      await x.typeKeys([KEY.Escape]);
      await waitForDocument(main, platform.url(path));
    }
  });
});
