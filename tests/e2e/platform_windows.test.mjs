// The platform windows through the real binary: "main" opened from the local
// screen on a local HTTPS platform server, its navigation rules, popups, the
// page additions and the local commands refused to platform pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_SCREEN_URL, sleep, waitFor } from './lib/harness.mjs';
import { click, clickUntil, expectReturns, waitForDocument, waitForVisibility } from './lib/pages.mjs';
import { SETTINGS_ROUTE } from './lib/platform_server.mjs';
import { openMain, serverKey, startPlatform } from './lib/platform_session.mjs';
import { startRecordingProxy } from './lib/recording_proxy.mjs';
import { settingsFile } from './lib/settings_file.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const LOCAL_ONLY = 'Commande réservée aux réglages locaux.';
const OTHER_SERVER_OPEN =
  'La plateforme d’un autre serveur est ouverte. Fermez-la après avoir enregistré votre travail, puis réessayez.';
const SHELL_OBJECT = { version: '1.0.0', os: 'windows', settingsRoute: SETTINGS_ROUTE };
const ALL_COMMANDS = [
  ['save_server', { address: 'example.org' }],
  ['probe_server', { address: 'example.org' }],
  ['check_active', {}],
  ['desktop_state', {}],
  ['select_server', { url: 'https://example.org/' }],
  ['remove_server', { url: 'https://example.org/' }],
  ['set_auto_open', { enabled: true }],
  ['open_platform', {}],
  ['module_info', {}],
  ['open_signup', {}],
];

let server;
let platform;

before(async () => {
  server = await startPlatform();
  platform = server.platform;
});

after(async () => {
  await server?.close();
});

// Starts the application with the test server (and its other name) saved,
// the first active, and connects to its local screen.
function withApp(t, body, { chromiumFlags } = {}) {
  const settings = settingsFile({
    servers: [
      { url: serverKey(platform), label: '127.0.0.1' },
      { url: `${platform.otherOrigin}/`, label: 'localhost' },
    ],
  });
  return withLocalScreen(t, { settings, trustCa: server.ca.certFile, chromiumFlags }, body);
}

// Loads `address` in a platform page by a script navigation, as a page link would.
async function goTo(page, address) {
  await page.evaluate(`location.href = ${JSON.stringify(address)}`);
  await waitForDocument(page, address);
}

// What the page's script says about the page's visibility (hidden windows report "hidden").
const visibility = (page) => page.evaluate('document.visibilityState');

// Waits until the opener has received `address`, then checks the page stayed where it was.
async function expectOpenedOutside(app, page, address, stayedAt) {
  await waitFor(async () => (await app.openerCalls()).some((call) => call.length === 1 && call[0] === address), {
    what: `xdg-open ${address}`,
  });
  assert.equal(await page.evaluate('location.href'), stayedAt);
}

test('opening "home" creates "main" with the app pair, hides "settings" and stamps the server', async (t) => {
  await withApp(t, async (app, local) => {
    const before = Math.floor(Date.now() / 1000);
    const main = await openMain(app, local, platform);
    const after = Math.ceil(Date.now() / 1000);
    assert.equal(await main.evaluate('location.href'), platform.url('/agenda/?vorn_app=agenda'));
    await waitForVisibility(local, 'hidden');

    const written = await app.readSettings();
    assert.ok(written.servers[0].last_opened >= before && written.servers[0].last_opened <= after);
    assert.equal(written.servers[1].last_opened, 0);
    assert.equal((await local.invoke('desktop_state')).value.platform_open, true);

    // A second page navigates "main" without the pair and writes nothing.
    const fileBefore = await app.readSettingsFile();
    assert.deepEqual(await local.invoke('open_platform', { target: 'notes' }), { ok: true, value: null });
    await waitFor(async () => (await main.evaluate('location.href')) === platform.url('/agenda/notes/'), {
      what: 'main on the notes page',
    });
    assert.deepEqual(await app.readSettingsFile(), fileBefore);
    assert.equal(platform.served('/agenda/notes/').at(-1).search, '');

    // After the active server changed, "main" still shows the former one: refused.
    assert.equal((await local.invoke('select_server', { url: `${platform.otherOrigin}/` })).ok, true);
    assert.deepEqual(await local.invoke('open_platform', { target: 'home' }), { ok: false, error: OTHER_SERVER_OPEN });
    assert.equal(await main.evaluate('location.href'), platform.url('/agenda/notes/'));
  });
});

test('closing "main" stores its size and brings "settings" back', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await waitForVisibility(local, 'hidden');
    const size = await main.evaluate('[window.innerWidth, window.innerHeight]');
    await local.evaluate('window.__refreshed = 0; window.refreshDesktopState = () => { window.__refreshed += 1; }');
    // The platform window carries its page's title.
    await app.closeWindow('Page /agenda/ \u2014 VORN Agenda');
    await waitForVisibility(local, 'visible');
    await waitFor(() => local.evaluate('window.__refreshed === 1'), { what: 'refreshDesktopState()' });
    const written = await app.readSettings();
    assert.equal(written.window.maximized, false);
    assert.deepEqual([written.window.width, written.window.height], size);
    assert.equal(written.window.zoom, 1);
    assert.equal((await local.invoke('desktop_state')).value.platform_open, false);
  });
});

test('the page additions stand in every top-level document, frozen, and in no frame', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const additions = `(() => {
      const shell = window.VORNDesktopShell;
      return { shell, frozen: Object.isFrozen(shell), link: document.getElementById('vorn-desktop-server')?.getAttribute('href') };
    })()`;
    assert.deepEqual(await main.evaluate(additions), { shell: SHELL_OBJECT, frozen: true, link: SETTINGS_ROUTE });

    await goTo(main, platform.url('/agenda/frame/'));
    await waitFor(() => main.evaluate(`document.getElementById('frame').contentDocument?.readyState === 'complete'`), {
      what: 'the frame',
    });
    assert.deepEqual(await main.evaluate(additions), { shell: SHELL_OBJECT, frozen: true, link: SETTINGS_ROUTE });
    assert.deepEqual(
      await main.evaluate(`(() => {
        const frame = document.getElementById('frame').contentWindow;
        return [typeof frame.VORNDesktopShell, frame.document.getElementById('vorn-desktop-server')];
      })()`),
      ['undefined', null]
    );

    // In the account menu the link stands before the panel's last entry.
    await goTo(main, platform.url('/agenda/menu/'));
    assert.equal(
      await main.evaluate(`document.getElementById('vorn-desktop-server').nextElementSibling.id`),
      'logout'
    );
  });
});

test('addresses that leave the program reach the system opener and the page stays', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const links = platform.url('/agenda/links/');
    await goTo(main, links);
    const cases = [
      ['non-app', platform.url('/aide/')],
      ['other-origin', `${platform.otherOrigin}/agenda/`],
      ['mailto', 'mailto:greffe@example.org?subject=Audience'],
      ['tel', 'tel:+33123456789'],
      ['blank-other', platform.url('/aide/nouvelle/')],
    ];
    for (const [id, address] of cases) {
      await click(main, id);
      await expectOpenedOutside(app, main, address, links);
    }
    assert.deepEqual(platform.served('/aide/'), []);
    assert.deepEqual(platform.served('/aide/nouvelle/'), []);
    assert.equal(platform.requests.filter((r) => r.host === `localhost:${platform.port}`).length, 0);
  });
});

// Loads each address by a script navigation and checks that the page stayed and nothing opened.
async function expectRefusedSilently(app, main, addresses) {
  const start = await main.evaluate('location.href');
  for (const address of addresses) {
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await sleep(700);
    assert.equal(await main.evaluate('location.href'), start, address);
  }
  assert.deepEqual(await app.openerCalls(), []);
}

// The web view shows about: documents without asking the navigation hook;
// the window puts each to the hook once shown, and a refused one gives way to
// the document the window had (loaded again when it was another document).
async function expectReturned(app, main, addresses) {
  const start = await main.evaluate('location.href');
  for (const address of addresses) {
    for (const how of ['script', 'typed']) await expectReturns(main, address, how, start);
  }
  assert.deepEqual(await app.openerCalls(), []);
}

test('about:blank loads; data: and other schemes without an opener are refused silently', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await expectRefusedSilently(app, main, ['data:text/html,<p>data</p>', 'ftp://example.org/a', 'javascript:void(0)']);
    await main.evaluate(`location.href = 'about:blank'`);
    await waitFor(async () => (await main.evaluate('location.href')) === 'about:blank', { what: 'about:blank' });
    // While "main" shows about:blank every page is refused.
    assert.deepEqual(await local.invoke('open_platform', { target: 'notes' }), { ok: false, error: OTHER_SERVER_OPEN });
    // A fragment added to it is not let through either.
    await main.evaluate('window.__stay = "still here"');
    await expectReturned(app, main, ['about:blank#x']);
    assert.equal(await main.evaluate('window.__stay'), 'still here', 'the fragment change was undone in place');
  });
});

test('about: addresses other than about:blank are refused; the page comes back', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await expectReturned(app, main, ['about:blank#x', 'about:blank?x', 'about:srcdoc', 'about:version']);
  });
});

test('address changes within a page (history.pushState, fragments) are left to it and open nothing', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const links = platform.url('/agenda/links/');
    await goTo(main, links);
    await main.evaluate('window.__stay = "still here"');
    for (const address of [platform.url('/aide/poussee/'), platform.url('/agenda/links/#ancre'), platform.url('/aide/#ancre')]) {
      await main.evaluate(`history.pushState(null, '', ${JSON.stringify(address)})`);
      await sleep(300);
      assert.equal(await main.evaluate('location.href'), address);
    }
    await main.evaluate(`location.hash = 'autre'`);
    await sleep(300);
    assert.equal(await main.evaluate('location.href'), platform.url('/aide/#autre'));
    assert.equal(await main.evaluate('window.__stay'), 'still here');
    assert.deepEqual(await app.openerCalls(), []);
    assert.deepEqual(platform.requests.filter((r) => r.path.startsWith('/aide/')), []);
  });
});

test('a new window on an app page opens popup windows with their own page additions', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const links = platform.url('/agenda/links/');
    await goTo(main, links);
    await click(main, 'blank-app');
    const popupPage = platform.url('/agenda/audiences/?vue=2');
    const popup = await app.connectPage({ url: popupPage });
    await waitForDocument(popup, popupPage);
    assert.deepEqual(await popup.evaluate('window.VORNDesktopShell'), SHELL_OBJECT);
    assert.equal(await main.evaluate('location.href'), links);

    await click(main, 'open-window');
    const opened = platform.url('/agenda/notes/?via=open');
    await waitForDocument(await app.connectPage({ url: opened }), opened);
    const pages = (await app.pages()).map((page) => page.url).sort();
    assert.deepEqual(pages, [links, popupPage, opened, LOCAL_SCREEN_URL].sort());
    assert.deepEqual(await app.openerCalls(), []);

    // Local commands are refused to every platform window.
    for (const page of [main, popup]) {
      for (const [command, args] of ALL_COMMANDS) {
        assert.deepEqual(await page.invoke(command, args), { ok: false, error: LOCAL_ONLY }, command);
      }
    }
  });
});

test('a page opens new windows only on a user\'s action, one window per action', async (t) => {
  platform.setPage('/agenda/boucle/', `<!doctype html><meta charset="utf-8"><title>Boucle</title>
<button id="many">Ouvrir</button>
<script>
  window.openMany = () => {
    for (let i = 0; i < 20; i += 1) window.open('/agenda/boucle-fenetre/?n=' + i);
    for (let i = 0; i < 20; i += 1) window.open('mailto:boucle' + i + '@example.org');
  };
  document.getElementById('many').addEventListener('click', () => window.openMany());
</script>`);
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const page = platform.url('/agenda/boucle/');
    await goTo(main, page);
    const pagesBefore = (await app.pages()).map((target) => target.url).sort();

    // A script on its own opens nothing, neither a popup nor the system opener.
    await main.evaluate('window.openMany(); true');
    await sleep(1000);
    assert.deepEqual((await app.pages()).map((target) => target.url).sort(), pagesBefore);
    assert.deepEqual(await app.openerCalls(), []);

    // A click opens the first window it asks for, and nothing more.
    await click(main, 'many');
    const first = platform.url('/agenda/boucle-fenetre/?n=0');
    await waitForDocument(await app.connectPage({ url: first }), first);
    await sleep(1000);
    assert.deepEqual((await app.pages()).map((target) => target.url).sort(), [...pagesBefore, first].sort());
    assert.deepEqual(await app.openerCalls(), []);
    assert.deepEqual(platform.served('/agenda/boucle-fenetre/').map((request) => request.search), ['?n=0']);
  });
});

test('the settings route on the server brings "settings" forward with its server form', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    await waitForVisibility(local, 'hidden');
    // Records the call and lets the local screen's own function run.
    await local.evaluate(`(() => {
      const own = window.showServerSettings;
      window.__serverSettingsCalls = 0;
      window.showServerSettings = function () {
        window.__serverSettingsCalls += 1;
        return typeof own === 'function' ? own.apply(this, arguments) : undefined;
      };
    })()`);
    const menu = platform.url('/agenda/menu/');
    await goTo(main, menu);
    await click(main, 'vorn-desktop-server');
    await waitFor(() => local.evaluate('window.__serverSettingsCalls === 1'), { what: 'showServerSettings()' });
    assert.equal(await visibility(local), 'visible');
    await waitFor(
      () => local.evaluate(`document.getElementById('server-settings').classList.contains('is-open') && document.activeElement.id === 'server'`),
      { what: 'the server drawer open with its address focused' }
    );
    assert.equal(await main.evaluate('location.href'), menu);
    assert.deepEqual(platform.served(SETTINGS_ROUTE), []);
    assert.deepEqual(await app.openerCalls(), []);
  });
});

// A page holding one frame of `origin` whose whole surface is a link to
// `href`; the frame tells the page when it is ready and when its link is
// clicked.
function framedLinkUrl(origin, href) {
  const inner = `${origin}/agenda/frame-link/?href=${encodeURIComponent(href)}`;
  return platform.url(`/agenda/framed/?src=${encodeURIComponent(inner)}`);
}

function addFramePages() {
  platform.setPage('/agenda/framed/', `<!doctype html><meta charset="utf-8"><title>Cadre</title>
<body style="margin:0"><iframe id="frame" style="border:0;width:400px;height:200px"></iframe>
<script>
  window.__frame = { ready: false, clicks: 0 };
  addEventListener('message', (event) => {
    if (event.data === 'ready') window.__frame.ready = true;
    if (event.data === 'clicked') window.__frame.clicks += 1;
  });
  document.getElementById('frame').src = new URLSearchParams(location.search).get('src');
</script></body>`);
  platform.setPage('/agenda/frame-link/', `<!doctype html><meta charset="utf-8"><title>Lien</title>
<body style="margin:0"><a id="link" style="display:block;width:100vw;height:100vh">Ouvrir</a>
<script>
  const link = document.getElementById('link');
  link.href = new URLSearchParams(location.search).get('href');
  link.addEventListener('click', () => parent.postMessage('clicked', '*'));
  parent.postMessage('ready', '*');
</script></body>`);
}

// Clicks the frame's link with a real mouse click, sent again until the frame
// reports it.
async function clickFrameLink(page) {
  await waitFor(() => page.evaluate('window.__frame.ready'), { what: 'the frame' });
  await clickUntil(page, '#frame', 'window.__frame.clicks > 0');
}

// Clicks the top frame's mailto: link, waits until the opener has it, and
// checks that the opener received nothing else but `before`: whatever was
// clicked earlier has had the time to reach it too.
async function expectOpenerCallsUpToAClickedMailto(app, main, before = []) {
  const links = platform.url('/agenda/links/');
  const mailto = 'mailto:greffe@example.org?subject=Audience';
  await goTo(main, links);
  await click(main, 'mailto');
  await expectOpenedOutside(app, main, mailto, links);
  await sleep(500);
  assert.deepEqual(await app.openerCalls(), [...before, [mailto]]);
}

test('links clicked in a frame, of the same origin or another, open nothing outside the program', async (t) => {
  addFramePages();
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const addresses = ['sftp://example.org/partage', 'smb://example.org/partage', 'ms-settings:privacy-webcam', 'mailto:greffe@example.org'];
    for (const origin of [platform.origin, platform.otherOrigin]) {
      for (const address of addresses) {
        const page = framedLinkUrl(origin, address);
        await goTo(main, page);
        await clickFrameLink(main);
        await sleep(300);
        assert.equal(await main.evaluate('location.href'), page, address);
      }
    }
    await expectOpenerCallsUpToAClickedMailto(app, main);
  });
});

test('the top frame hands mailto: and tel: to the opener on a user\'s action, and nothing of another scheme', async (t) => {
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    // A script's assignment within a click's handler, and a clicked link to
    // an app page that the server redirects to mailto:.
    platform.setRedirect('/agenda/ecrire/', 'mailto:audience@example.org');
    platform.setPage('/agenda/gestes/', `<!doctype html><meta charset="utf-8"><title>Gestes</title>
<button id="call" onclick="location.href = 'tel:+33123456789'">Appeler</button>
<a id="write" href="/agenda/ecrire/">Écrire</a>`);
    const gestures = platform.url('/agenda/gestes/');
    await goTo(main, gestures);
    await click(main, 'call');
    await expectOpenedOutside(app, main, 'tel:+33123456789', gestures);
    await click(main, 'write');
    await expectOpenedOutside(app, main, 'mailto:audience@example.org', gestures);
    assert.equal(platform.served('/agenda/ecrire/').length, 1);

    // Other schemes, clicked or assigned, and an address the URL Standard refuses.
    platform.setPage('/agenda/ailleurs/', `<!doctype html><meta charset="utf-8"><title>Ailleurs</title>
<a id="sftp" href="sftp://example.org/partage">sftp</a>
<a id="zone" href="sftp://[fe80::1%25eth0]/">zone</a>
<a id="webcam" href="ms-settings:privacy-webcam">webcam</a>`);
    const elsewhere = platform.url('/agenda/ailleurs/');
    await goTo(main, elsewhere);
    for (const id of ['sftp', 'zone', 'webcam']) {
      await click(main, id);
      await sleep(300);
      assert.equal(await main.evaluate('location.href'), elsewhere, id);
    }
    await main.evaluate(`location.href = 'smb://example.org/partage'; true`);
    await sleep(300);
    assert.equal(await main.evaluate('location.href'), elsewhere);
    await expectOpenerCallsUpToAClickedMailto(app, main, [['tel:+33123456789'], ['mailto:audience@example.org']]);
  });
});

test('an address the URL Standard refuses, assigned or reached by a redirect, leaves "main" where it is', async (t) => {
  // The engine itself would load http://xn--a.test/: the proxy stands for
  // the network that would answer it.
  const proxy = await startRecordingProxy();
  t.after(() => proxy.close());
  await withApp(t, async (app, local) => {
    const main = await openMain(app, local, platform);
    const links = platform.url('/agenda/links/');
    await goTo(main, links);
    await main.evaluate('window.__stay = "still here"');
    const foreign = 'http://xn--a.test/agenda/';

    await main.evaluate(`location.href = ${JSON.stringify(foreign)}; true`);
    await sleep(700);
    assert.equal(await main.evaluate('location.href'), links);

    platform.setRedirect('/agenda/vers-ailleurs/', foreign);
    await main.evaluate(`location.href = ${JSON.stringify(platform.url('/agenda/vers-ailleurs/'))}; true`);
    await waitFor(() => platform.served('/agenda/vers-ailleurs/').length === 1, { what: 'the redirect served' });
    await sleep(700);
    assert.equal(await main.evaluate('location.href'), links);

    assert.equal(await main.evaluate('window.__stay'), 'still here');
    assert.deepEqual(proxy.requests, []);
    assert.deepEqual(await app.openerCalls(), []);
  }, { chromiumFlags: [proxy.flag] });
});
