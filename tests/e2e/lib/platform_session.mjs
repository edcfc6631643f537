// What the end-to-end tests of the platform windows share: a test CA and its
// platform server, a settings file that saves that server, and the opening
// and driving of "main".
//
//   const { platform, ca, close } = await startPlatform();
//   const app = await launchApp({ settings: platformSettings(platform), trustCa: ca.certFile });
//   const main = await openMain(app, local, platform);
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { sleep, waitFor } from './harness.mjs';
import { createTestCa } from './test_ca.mjs';
import { startPlatformServer } from './platform_server.mjs';

export async function startPlatform() {
  const caDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-platform-ca-'));
  const ca = await createTestCa(caDir);
  const issued = await ca.issue('platform', { hosts: ['127.0.0.1', 'localhost'] });
  const platform = await startPlatformServer({ cert: issued.certPem, key: issued.keyPem });
  return {
    ca,
    platform,
    async close() {
      await platform.close();
      await rm(caDir, { recursive: true, force: true });
    },
  };
}

// desktop-settings.json with the platform server saved and active.
export function platformSettings(platform, { zoom = 1.0, autoOpen = false } = {}) {
  return JSON.stringify({
    version: 1,
    active: `${platform.origin}/`,
    auto_open: autoOpen,
    servers: [{ url: `${platform.origin}/`, label: '127.0.0.1', last_ok: 0, last_latency_ms: 0, last_opened: 0 }],
    window: { width: 1100, height: 760, maximized: false, zoom },
  });
}

// Waits until the page's document is `address` and has loaded (a new web
// view first holds its initial about:blank document).
export async function waitForDocument(page, address) {
  await waitFor(
    () => page.evaluate(`location.href === ${JSON.stringify(address)} && document.readyState === 'complete'`),
    { what: `the document ${address}` }
  );
}

// Opens "main" on "home" through the local screen and connects to its page.
export async function openMain(app, local, platform) {
  assert.deepEqual(await local.invoke('open_platform', {}), { ok: true, value: null });
  const first = platform.url('/agenda/?vorn_app=agenda');
  const page = await app.connectPage({ url: first });
  await waitForDocument(page, first);
  return page;
}

// A page script that records the shell's notices: window.__alerts holds
// [kind, message] pairs in order.
export const RECORDING_ALERTS =
  '<script>window.__alerts=[];window.VORNAlerts={' +
  "info:(m)=>__alerts.push(['info',m]),success:(m)=>__alerts.push(['success',m]),error:(m)=>__alerts.push(['error',m])" +
  '};</script>';

// Clicks the element with this id as the user would (a real mouse click).
// A freshly shown page may drop input that arrives before its first frames
// are drawn: the press is sent again until the element has seen one click.
export async function click(page, id) {
  const [x, y] = await page.evaluate(`new Promise((resolve) => {
    const element = document.getElementById(${JSON.stringify(id)});
    element.scrollIntoView({ block: 'center' });
    window.__clicks = 0;
    element.addEventListener('click', () => (window.__clicks += 1), { capture: true });
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const box = element.getBoundingClientRect();
      resolve([box.x + box.width / 2, box.y + box.height / 2]);
    }));
  })`);
  for (let attempt = 0; attempt < 10; attempt += 1) {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
    const deadline = Date.now() + 500;
    while (Date.now() < deadline) {
      if ((await page.evaluate('window.__clicks')) > 0) return;
      await sleep(50);
    }
  }
  throw new Error(`the element ${id} received no click`);
}
