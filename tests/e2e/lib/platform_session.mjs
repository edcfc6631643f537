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
import { discoveryBody } from './discovery_server.mjs';
import { waitForDocument } from './pages.mjs';
import { settingsFile } from './settings_file.mjs';
import { buildTestCa, createTestCa } from './test_ca.mjs';
import { startPlatformServer } from './platform_server.mjs';

// The page helpers that drive "main", for the platform tests that import them from here.
export { click, waitForDocument } from './pages.mjs';

// Where the probe asks a server for its discovery answer.
export const DISCOVERY_PATH = '/mobile/setup/';

// The server listens on `port` when given. With `discovery`, it also answers
// the discovery request of the program's probe (a VORN web platform whose
// backend is up), and its certificate comes from the build's test CA, the
// one root the probe of a test build carries besides the public ones.
export async function startPlatform({ discovery = false, port = 0 } = {}) {
  const caDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-platform-ca-'));
  const ca = await (discovery ? buildTestCa(caDir) : createTestCa(caDir));
  const issued = await ca.issue('platform', { hosts: ['127.0.0.1', 'localhost'] });
  const platform = await startPlatformServer({ cert: issued.certPem, key: issued.keyPem, port });
  if (discovery) platform.setPage(DISCOVERY_PATH, discoveryBody(), { contentType: 'application/json' });
  return {
    ca,
    platform,
    async close() {
      await platform.close();
      await rm(caDir, { recursive: true, force: true });
    },
  };
}

// The key under which the program saves the platform server.
export const serverKey = (platform) => `${platform.origin}/`;

// desktop-settings.json with the platform server saved and active.
export function platformSettings(platform, { zoom = 1.0, autoOpen = false } = {}) {
  return settingsFile({ servers: [{ url: serverKey(platform), label: '127.0.0.1' }], autoOpen, zoom });
}

// The address of the platform's home page as "main" first loads it.
export const homeAddress = (platform) => platform.url('/agenda/?vorn_app=agenda');

// Opens "main" on "home" through the local screen and connects to its page.
export async function openMain(app, local, platform) {
  assert.deepEqual(await local.invoke('open_platform', {}), { ok: true, value: null });
  return connectMain(app, platform);
}

// Connects to "main" once it has loaded the platform's home page.
export async function connectMain(app, platform) {
  const page = await app.connectPage({ url: homeAddress(platform) });
  await waitForDocument(page, homeAddress(platform));
  return page;
}

// A page script that records the shell's notices: window.__alerts holds
// [kind, message] pairs in order.
export const RECORDING_ALERTS =
  '<script>window.__alerts=[];window.VORNAlerts={' +
  "info:(m)=>__alerts.push(['info',m]),success:(m)=>__alerts.push(['success',m]),error:(m)=>__alerts.push(['error',m])" +
  '};</script>';
