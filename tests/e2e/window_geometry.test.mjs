// Windows on a screen smaller than their sizes, through the real binary:
// at QT_SCALE_FACTOR=2 the 1600×1200 test screen is 800×600 logical pixels,
// less than the local window's 980×680 and the platform window's minimum
// 860×640. Each window's frame stays on screen, and the saved size is not
// touched by the opening. Under openbox, which frames windows with a title
// bar and borders, the first window's frame, unknown until it is shown,
// ends inside a 1024×768 screen too, and so does the frame of a window that
// opens while another is shown, wherever openbox places it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './lib/harness.mjs';
import { waitForVisibility } from './lib/pages.mjs';
import { openMain, platformSettings, startPlatform } from './lib/platform_session.mjs';
import { withApp, withLocalScreen } from './lib/with_app.mjs';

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

// The outer frame (title bar and borders) of the application's shown window
// with this title, under a window manager that frames it.
async function framedWindow(app, title) {
  const x = await app.x11();
  return waitFor(
    async () => (await x.framedWindows()).find((w) => w.pid === app.pid && w.title === title),
    { what: `a framed window "${title}"` }
  );
}

// The window's frame once it lies inside the screen (the fit that counts the
// frame follows the first show); fails with the last frame seen.
async function frameOnScreen(app, title, screen) {
  let last;
  const inside = ({ x, y, width, height }) =>
    x >= 0 && y >= 0 && x + width <= screen.width && y + height <= screen.height;
  try {
    return await waitFor(
      async () => {
        last = (await framedWindow(app, title)).frame;
        return inside(last) && last;
      },
      { timeout: 10000, what: `the frame of "${title}" inside the screen` }
    );
  } catch (error) {
    throw new Error(`${error.message}; last seen: ${JSON.stringify(last)}`);
  }
}

test('the first window, opened by a link, fits a small screen with its frame', async (t) => {
  const screen = { width: 1024, height: 768 };
  const options = {
    settings: platformSettings(server.platform),
    trustCa: server.ca.certFile,
    windowManager: 'openbox',
    screen,
    args: ['vorn-agenda://open?path=%2Fagenda%2F'],
  };
  await withApp(t, options, async (app) => {
    const saved = (await app.readSettings()).window;
    // The saved 1100×760 is cut in both dimensions: the frame takes the
    // whole screen, its title bar at the top edge.
    const frame = await frameOnScreen(app, 'Page /agenda/ \u2014 VORN Agenda', screen);
    assert.deepEqual(frame, { x: 0, y: 0, ...screen });
    // The fit wrote nothing: the opening's own write keeps the saved size.
    await waitFor(async () => (await app.readSettings()).servers[0].last_opened > 0, { what: 'the written settings' });
    assert.deepEqual((await app.readSettings()).window, saved);
  });
});

test('the local window, the first one shown, stays centred with its frame on a screen it fills', async (t) => {
  // Lower than the local window's 680 pixels and its menu bar.
  const screen = { width: 1024, height: 700 };
  const options = { settings: platformSettings(server.platform), windowManager: 'openbox', screen };
  await withLocalScreen(t, options, async (app) => {
    const frame = await frameOnScreen(app, 'VORN Agenda', screen);
    assert.deepEqual([frame.y, frame.height], [0, screen.height]);
    const [left, right] = [frame.x, screen.width - frame.x - frame.width];
    assert.ok(Math.abs(left - right) <= 1, `the frame ${JSON.stringify(frame)} is not centred`);
  });
});

// A `prepare` step of launchApp that gives the test's openbox a configuration
// placing every new window's frame at `at`, whatever position the window
// asked for: a window manager whose placement moves a window from where it
// asked to be. Openbox reads it from <root>/openbox/config/openbox/rc.xml
// (lib/openbox.mjs), <root> being the folder of the test home.
function openboxPlacingAt(at) {
  return async ({ home }) => {
    const system = await readFile('/etc/xdg/openbox/rc.xml', 'utf8');
    const rule =
      `<application title="*"><position force="yes"><x>${at.x}</x><y>${at.y}</y></position></application>`;
    assert.ok(system.includes('</applications>'), 'openbox\'s configuration has no applications section');
    const dir = path.join(path.dirname(home), 'openbox', 'config', 'openbox');
    await mkdir(dir, { recursive: true });
    await writeFile(path.join(dir, 'rc.xml'), system.replace('</applications>', `${rule}</applications>`));
  };
}

const MAIN_TITLE = 'Page /agenda/ \u2014 VORN Agenda';

const LATER_WINDOW_CASES = [
  { name: 'placed where it asks', prepare: undefined },
  { name: 'placed 40 pixels lower by the window manager', prepare: openboxPlacingAt({ x: 0, y: 40 }) },
];

for (const { name, prepare } of LATER_WINDOW_CASES) {
  const title = `a window opened by a link while the local window is shown fits a small screen with its frame, ${name}`;
  test(title, async (t) => {
    const screen = { width: 1024, height: 768 };
    const options = {
      settings: platformSettings(server.platform),
      trustCa: server.ca.certFile,
      windowManager: 'openbox',
      screen,
      prepare,
    };
    await withLocalScreen(t, options, async (app, local) => {
      await frameOnScreen(app, 'VORN Agenda', screen);
      const second = await app.launchAgain(['vorn-agenda://open?path=%2Fagenda%2F']);
      assert.equal(second.code, 0, second.stderr);
      // The saved 1100×760 is cut in both dimensions: the frame takes the
      // whole screen, its title bar at the top edge.
      assert.deepEqual(await frameOnScreen(app, MAIN_TITLE, screen), { x: 0, y: 0, ...screen });
      // It stays there once the local window has gone.
      await waitForVisibility(local, 'hidden');
      assert.deepEqual((await framedWindow(app, MAIN_TITLE)).frame, { x: 0, y: 0, ...screen });
    });
  });
}
