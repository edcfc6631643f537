// The application menu's keys through the real binary, typed on the keyboard
// of the test display (XTEST) into the focused platform window: the zoom
// changes every platform window and the settings file and is announced in
// "main"; reload and the server settings have their keys too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './lib/harness.mjs';
import { KEYSYM } from './lib/x11.mjs';
import { RECORDING_ALERTS, click, openMain, platformSettings, startPlatform, waitForDocument } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

let server;

before(async () => {
  server = await startPlatform();
  server.platform.setPage(
    '/agenda/',
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Agenda</title>${RECORDING_ALERTS}</head>` +
      '<body><button id="popup" onclick="window.open(\'/v/fenetre/\')">Ouvrir</button></body></html>'
  );
});

after(async () => {
  await server?.close();
});

const zoomOf = (page) => page.evaluate('window.devicePixelRatio');

async function savedZoom(app) {
  return (await app.readSettings()).window.zoom;
}

test('the zoom keys zoom every platform window, save the zoom and tell "main"; reload and server keys', async (t) => {
  const { platform } = server;
  await withLocalScreen(t, { settings: platformSettings(platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, platform);
    await click(main, 'popup');
    const popup = await app.connectPage({ url: platform.url('/v/fenetre/') });
    await waitForDocument(popup, platform.url('/v/fenetre/'));

    const x = await app.x11();
    const window = await waitFor(
      async () => (await app.windowsOf()).find((w) => w.viewable && w.title === 'Agenda \u2014 VORN Agenda'),
      { what: 'the window "main"' }
    );
    await x.setInputFocus(window.id);
    await waitFor(() => main.evaluate('document.hasFocus()'), { what: 'the focus in "main"' });

    const steps = [
      { keys: [KEYSYM.Control_L, KEYSYM.equal], zoom: 1.1, message: 'Zoom : 110 %' },
      { keys: [KEYSYM.Control_L, KEYSYM.equal], zoom: 1.2, message: 'Zoom : 120 %' },
      { keys: [KEYSYM.Control_L, KEYSYM.minus], zoom: 1.1, message: 'Zoom : 110 %' },
      { keys: [KEYSYM.Control_L, KEYSYM[0]], zoom: 1.0, message: 'Zoom : 100 %' },
    ];
    const messages = [];
    for (const step of steps) {
      await x.typeKeys(step.keys);
      messages.push(['info', step.message]);
      await waitFor(async () => (await main.evaluate('window.__alerts.length')) === messages.length, {
        what: `the notice "${step.message}"`,
      });
      assert.deepEqual(await main.evaluate('window.__alerts'), messages);
      assert.equal(await savedZoom(app), step.zoom);
      await waitFor(async () => Math.abs((await zoomOf(main)) - step.zoom) < 1e-6, { what: `main at ${step.zoom}` });
      await waitFor(async () => Math.abs((await zoomOf(popup)) - step.zoom) < 1e-6, { what: `the popup at ${step.zoom}` });
      assert.equal(await zoomOf(local), 1, 'the local window was zoomed');
    }

    // Reload: "main" loads its page again.
    await main.evaluate('window.__before = true');
    await x.typeKeys([KEYSYM.Control_L, KEYSYM.r]);
    await waitFor(
      () => main.evaluate(`window.__before === undefined && document.readyState === 'complete' &&
                           performance.getEntriesByType('navigation')[0].type === 'reload'`),
      { what: 'the reload of "main"' }
    );

    // Server settings: the hidden local window comes back.
    assert.equal(await local.evaluate('document.visibilityState'), 'hidden');
    await x.typeKeys([KEYSYM.Control_L, KEYSYM.comma]);
    await waitFor(async () => (await local.evaluate('document.visibilityState')) === 'visible', {
      what: 'the local window',
    });
  });
});
