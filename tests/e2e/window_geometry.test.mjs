// Windows on a screen smaller than their sizes, through the real binary:
// at QT_SCALE_FACTOR=2 the 1600×1200 test screen is 800×600 logical pixels,
// less than the local window's 980×680 and the platform window's minimum
// 860×640. Each window's frame stays on screen, and the saved size is not
// touched by the opening.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './lib/harness.mjs';
import { waitForVisibility } from './lib/pages.mjs';
import { openMain, platformSettings, startPlatform } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const SCREEN = { width: 1600, height: 1200 };

let server;

before(async () => {
  server = await startPlatform();
});

after(async () => {
  await server?.close();
});

// The geometry of the application's shown window with this title, in
// screen pixels (the test's window manager draws no frame).
async function shownWindow(app, title) {
  const x = await app.x11();
  const window = await waitFor(
    async () => (await app.windowsOf()).find((w) => w.viewable && w.title === title),
    { what: `a shown window "${title}"` }
  );
  return x.geometry(window.id);
}

const onScreen = ({ x, y, width, height }) => x >= 0 && y >= 0 && x + width <= SCREEN.width && y + height <= SCREEN.height;

test('windows larger than the screen fit it, or keep their minimum size at its top-left corner', async (t) => {
  const options = {
    settings: platformSettings(server.platform),
    trustCa: server.ca.certFile,
    windowManager: true,
    env: { QT_SCALE_FACTOR: '2' },
  };
  await withLocalScreen(t, options, async (app, local) => {
    // The local window: its size cut to the screen, its frame on it.
    const settings = await shownWindow(app, 'VORN Agenda');
    assert.ok(onScreen(settings), `the local window at ${JSON.stringify(settings)} is off screen`);
    assert.equal(settings.width, SCREEN.width);
    assert.ok(settings.height >= 2 * 560, `the local window is ${settings.height} pixels high`);

    // "main" cannot fit: its minimum size, from the top-left corner.
    const saved = (await app.readSettings()).window;
    const main = await openMain(app, local, server.platform);
    await waitForVisibility(local, 'hidden');
    const platform = await shownWindow(app, 'Page /agenda/ \u2014 VORN Agenda');
    assert.deepEqual([platform.x, platform.y], [0, 0]);
    assert.deepEqual(await main.evaluate('[window.innerWidth, window.innerHeight]'), [860, 640]);
    // Opening wrote the file (the server's opening time), its size unchanged.
    await waitFor(async () => (await app.readSettings()).servers[0].last_opened > 0, { what: 'the written settings' });
    assert.deepEqual((await app.readSettings()).window, saved);
  });
});
