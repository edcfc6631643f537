// Links of the program's scheme through the real binary: a link given at
// launch opens its page in "main", and a second launch hands its links to the
// running instance, which opens their pages (a sole link twice: once as the
// link facility's new-link event, once from the second launch's arguments;
// the web view may merge two navigations to one page, so the twice is seen
// where it shows: a link without a page refreshes the local screen twice).
// Debian's own xdg-open, in a session with no known desktop, starts the
// program from its registered entry and so hands the link over too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_SCREEN_URL, waitFor } from './lib/harness.mjs';
import { xdgOpenGeneric } from './lib/desktop_tools.mjs';
import { waitForVisibility } from './lib/pages.mjs';
import { platformSettings, startPlatform, waitForDocument } from './lib/platform_session.mjs';
import { connectLocalScreen, withApp } from './lib/with_app.mjs';

let server;

before(async () => {
  server = await startPlatform();
});

after(async () => {
  await server?.close();
});

// A second launch that hands over its arguments and ends at once, showing nothing.
async function launchAgain(app, args) {
  const second = await app.launchAgain(args);
  assert.equal(second.code, 0, second.stderr);
  assert.deepEqual(second.windows, [], 'the second launch showed a window');
  return second;
}

test('links open their pages in the running instance, from the launch and from later launches', async (t) => {
  const { platform } = server;
  const options = {
    settings: platformSettings(platform),
    trustCa: server.ca.certFile,
    args: ['vorn-agenda://open?path=%2Fagenda%2Fnotes%2F'],
  };
  await withApp(t, options, async (app) => {
    // The launch link: "main" on its page, "settings" hidden.
    const first = platform.url('/agenda/notes/?vorn_app=agenda');
    const main = await app.connectPage({ url: first });
    await waitForDocument(main, first);
    const local = await app.connectPage({ url: LOCAL_SCREEN_URL });
    await waitForVisibility(local, 'hidden');

    // A sole link opens its page in "main".
    await launchAgain(app, ['vorn-agenda://open?path=%2Fcloud%2F']);
    await waitForDocument(main, platform.url('/cloud/'));

    // A sole link is handled twice: a link to a page outside the app paths
    // brings the local window back, and refreshes its page, twice.
    await local.evaluate(`(() => {
      const refresh = window.refreshDesktopState;
      window.__refreshes = 0;
      window.refreshDesktopState = () => { window.__refreshes += 1; return refresh(); };
    })()`);
    await launchAgain(app, ['vorn-agenda://open?path=%2Fagenda%2F..%2Fadmin%2F']);
    await waitFor(async () => (await local.evaluate('window.__refreshes')) === 2, { what: 'two refreshes' });
    assert.equal(await local.evaluate('document.visibilityState'), 'visible');
    assert.equal(platform.served('/admin/').length, 0);
    assert.equal(await main.evaluate('location.href'), platform.url('/cloud/'));

    // Two links: no new-link event; both open in order and the last one stays.
    await launchAgain(app, ['vorn-agenda://open?path=/agenda/audiences/', 'vorn-agenda://open?path=%2Fv%2F9']);
    await waitForDocument(main, platform.url('/v/9'));
    assert.equal(await local.evaluate('window.__refreshes'), 2);

    // A scheme in capitals reaches only the new-link event, which opens the
    // page; the second launch's own arguments then hold no link.
    await launchAgain(app, ['VORN-AGENDA://open?path=%2Fagenda%2Fnotes%2F']);
    await waitForDocument(main, platform.url('/agenda/notes/'));
    assert.equal(await local.evaluate('window.__refreshes'), 2);
    assert.deepEqual(await app.shownTitles(), ['Page /agenda/notes/ \u2014 VORN Agenda', 'VORN Agenda']);
  });
});

test('Debian’s xdg-open in a generic session opens a link in the running instance', async (t) => {
  const { platform } = server;
  await withApp(t, { settings: platformSettings(platform), trustCa: server.ca.certFile }, async (app) => {
    // Loaded after setup, which registers the scheme before the event loop turns.
    await connectLocalScreen(app);
    const opened = await xdgOpenGeneric(app.env, 'vorn-agenda://open?path=/agenda/notes/');
    assert.equal(opened.code, 0, opened.stderr);
    // "main" opens on the page (the link is handled twice, as above).
    const main = await app.connectPage({ url: /\/agenda\/notes\// });
    await waitForDocument(main, platform.url('/agenda/notes/'));
    assert.deepEqual(await app.openerCalls(), [], 'the link went to the recording opener');
  });
});

test('pages whose address holds characters Qt parses strictly open from links', async (t) => {
  const { platform } = server;
  // "{", "}" and "|" in the query and "|" in the path, left as they are by
  // the URL Standard: at the launch ("main" created) and from a later
  // launch ("main" navigated).
  const options = {
    settings: platformSettings(platform),
    trustCa: server.ca.certFile,
    args: ['vorn-agenda://open?path=%2Fagenda%2Fnotes%2F%3Fq%3D%7Bx%7D'],
  };
  const received = (path, query) =>
    platform.requests.some((r) => decodeURIComponent(r.path) === path && new URLSearchParams(r.search).get('q') === query);
  await withApp(t, options, async (app) => {
    await waitFor(() => received('/agenda/notes/', '{x}'), { what: 'the request of the launch link\u2019s page' });
    const local = await app.connectPage({ url: LOCAL_SCREEN_URL });
    await waitForVisibility(local, 'hidden');

    await launchAgain(app, ['vorn-agenda://open?path=%2Fagenda%2Fa%7Cb%2F%3Fq%3D%7Bx%7D%7Cy']);
    await waitFor(() => received('/agenda/a|b/', '{x}|y'), { what: 'the request of the second link\u2019s page' });
    await waitFor(async () => (await app.shownTitles()).includes('Page /agenda/a%7Cb/ \u2014 VORN Agenda'), {
      what: 'the page shown in "main"',
    });
    assert.equal(await local.evaluate('document.visibilityState'), 'hidden');
  });
});
