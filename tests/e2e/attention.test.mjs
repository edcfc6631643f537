// Document titles of a platform page through the real binary: unread counts
// and calls on a window without the focus become desktop notifications on a
// private session bus (recorded by a small notification server) and
// attention requests (recorded by a small window manager that receives the
// _NET_WM_STATE_DEMANDS_ATTENTION request Qt sends to the root window), the
// count becomes the launcher badge, and the page's title the window's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './lib/harness.mjs';
import { startNotificationService } from './lib/dbus.mjs';
import { openMain, platformSettings, startPlatform, waitForDocument } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const DEMANDS_ATTENTION = '_NET_WM_STATE_DEMANDS_ATTENTION';
const CALL_TITLE = '\u{1F4DE} <b>Bob</b> & Cie \u00B7 (3) Agenda';

let server;

before(async () => {
  server = await startPlatform();
});

after(async () => {
  await server?.close();
});

// Runs `body({ app, service, main })` with the recording window manager, a
// notification service on the private bus, and "main" open.
function withMain(t, body) {
  const options = { settings: platformSettings(server.platform), trustCa: server.ca.certFile, windowManager: true };
  return withLocalScreen(t, options, async (app, local) => {
    const service = await startNotificationService(app.bus.address, { capabilities: ['body', 'body-markup'] });
    t.after(() => service.close());
    const main = await openMain(app, local, server.platform);
    return body({ app, service, main });
  });
}

// Sets the document title of the page and waits until the window shows it.
async function setTitle(app, page, title) {
  await page.evaluate(`document.title = ${JSON.stringify(title)}`);
  const shown = `${title.trim()} \u2014 VORN Agenda`;
  return waitFor(async () => (await app.windowsOf()).find((window) => window.title === shown), {
    what: `a window titled "${shown}"`,
  });
}

// Takes the keyboard focus away from every window, or gives it to one.
async function focus(app, page, window) {
  const x = await app.x11();
  await x.setInputFocus(window ? window.id : 0);
  await waitFor(async () => (await page.evaluate('document.hasFocus()')) === Boolean(window), {
    what: window ? 'the focus' : 'the loss of the focus',
  });
}

const attentionRequests = (app, window) =>
  app.wm.stateRequests.filter((request) => request.window === window.id && request.atoms.includes(DEMANDS_ATTENTION));

test('titles of an unfocused platform window notify, ask for attention and title the window', async (t) => {
  await withMain(t, async ({ app, service, main }) => {
    await focus(app, main, null);

    const window = await setTitle(app, main, '(3) Agenda');
    await waitFor(() => service.notifications.length === 1, { what: 'the unread notification' });
    assert.deepEqual(
      service.notifications.map(({ appName, summary, body }) => ({ appName, summary, body })),
      [{ appName: 'VORN Agenda', summary: 'VORN', body: '3 nouvel(s) élément(s) : notifications VORN (3 non lu(s) au total).' }]
    );
    await waitFor(() => attentionRequests(app, window).some((request) => request.action === 'add'), {
      what: 'the attention request',
    });
    await waitFor(() => service.badges.at(-1)?.properties.count === 3n, { what: 'the badge 3' });
    assert.equal(service.badges.at(-1).properties['count-visible'], true);
    assert.equal(service.badges.at(-1).appUri, 'application://app.vorn.agenda.desktop');

    // An informational request ends by itself; a call then asks again. The
    // caller's name reaches a server that reads markup as text.
    await waitFor(() => attentionRequests(app, window).some((request) => request.action === 'remove'), {
      what: 'the end of the informational request',
    });
    const before = attentionRequests(app, window).length;
    await setTitle(app, main, CALL_TITLE);
    await waitFor(() => service.notifications.length === 2, { what: 'the call notification' });
    assert.deepEqual(
      { summary: service.notifications[1].summary, body: service.notifications[1].body },
      { summary: 'VORN \u2014 Appel entrant', body: '&lt;b&gt;Bob&lt;/b&gt; &amp; Cie\nOuvrez VORN pour rejoindre ou refuser.' }
    );
    await waitFor(() => attentionRequests(app, window).slice(before).some((request) => request.action === 'add'), {
      what: 'the call\u2019s attention request',
    });

    // A server that does not read markup receives the exact text.
    service.capabilities = ['body'];
    await setTitle(app, main, '(3) Agenda');
    await setTitle(app, main, CALL_TITLE);
    await waitFor(() => service.notifications.length === 3, { what: 'the second call notification' });
    assert.equal(service.notifications[2].body, '<b>Bob</b> & Cie\nOuvrez VORN pour rejoindre ou refuser.');

    // A server that cannot tell may read markup: the name is escaped again.
    service.capabilities = null;
    await setTitle(app, main, '(3) Agenda');
    await setTitle(app, main, CALL_TITLE);
    await waitFor(() => service.notifications.length === 4, { what: 'the third call notification' });
    assert.equal(service.notifications[3].body, '&lt;b&gt;Bob&lt;/b&gt; &amp; Cie\nOuvrez VORN pour rejoindre ou refuser.');

    // What arrives while the window has the focus is never announced, not
    // even once the focus has gone: the next increase counts from it.
    await focus(app, main, window);
    await setTitle(app, main, '(9) Agenda');
    await waitFor(() => service.badges.at(-1)?.properties.count === 9n, { what: 'the badge 9' });
    await focus(app, main, null);
    await setTitle(app, main, '(10) Agenda');
    await waitFor(() => service.notifications.length === 5, { what: 'the last notification' });
    assert.equal(service.notifications[4].body, '1 nouvel(s) élément(s) : notifications VORN (10 non lu(s) au total).');

    // A title without a count at its start removes the badge.
    await setTitle(app, main, 'Agenda (4)');
    await waitFor(() => service.badges.at(-1)?.properties['count-visible'] === false, { what: 'the removed badge' });
    assert.equal(service.notifications.length, 5);

    // Every notification names the program: its icon and its desktop entry.
    for (const { icon, hints } of service.notifications) {
      assert.deepEqual({ icon, hints }, { icon: 'app.vorn.agenda', hints: { 'desktop-entry': 'app.vorn.agenda' } });
    }
  });
});

// Loads `path` in "main" and waits until the window shows the document's title.
async function visit(app, page, address, windowTitle) {
  await page.evaluate(`location.href = ${JSON.stringify(address)}`);
  await waitForDocument(page, address);
  await waitFor(async () => (await app.shownTitles()).includes(windowTitle), { what: `the window title "${windowTitle}"` });
}

test('only the document\u2019s own title counts: none gives the bare window title, a page change announces nothing', async (t) => {
  server.platform.setPage('/agenda/sans-titre/', '<!doctype html><html lang="fr"><body><p>Sans titre</p></body></html>');
  await withMain(t, async ({ app, service, main }) => {
    const { platform } = server;
    // A document without a title: the application's name alone, where Qt
    // shows the page's address.
    await visit(app, main, platform.url('/agenda/sans-titre/'), 'VORN Agenda');
    assert.deepEqual(await app.shownTitles(), ['VORN Agenda']);
    // A title the page empties itself.
    await setTitle(app, main, 'Agenda');
    await main.evaluate('document.title = ""');
    await waitFor(async () => (await app.shownTitles())[0] === 'VORN Agenda', { what: 'the bare window title' });

    // From one "(3) Agenda" page to the next in an unfocused window: the
    // address Qt shows while each page loads is no title, so the 3 items
    // are announced once.
    await focus(app, main, null);
    const unread = (n) => platform.url(`/agenda/notes/?title=${encodeURIComponent('(3) Agenda')}&n=${n}`);
    await visit(app, main, unread(0), '(3) Agenda \u2014 VORN Agenda');
    await waitFor(() => service.notifications.length === 1, { what: 'the unread notification' });
    for (const n of [1, 2, 3]) await visit(app, main, unread(n), '(3) Agenda \u2014 VORN Agenda');
    // One more item: its notification comes after any the page changes made.
    await setTitle(app, main, '(4) Agenda');
    await waitFor(() => service.notifications.length >= 2, { what: 'the notification of the fourth item' });
    assert.deepEqual(
      service.notifications.map(({ body }) => body),
      [
        '3 nouvel(s) élément(s) : notifications VORN (3 non lu(s) au total).',
        '1 nouvel(s) élément(s) : notifications VORN (4 non lu(s) au total).',
      ]
    );
  });
});
