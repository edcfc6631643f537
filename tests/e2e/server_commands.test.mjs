// The server test commands through the real binary: the discovery probe of
// the build (its carried roots include the build's test CA) against a local
// test discovery server, and what save_server, probe_server and check_active
// leave in desktop-settings.json.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { mkdtemp, rm } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileFingerprint } from './lib/harness.mjs';
import { buildTestCa, createTestCa } from './lib/test_ca.mjs';
import { discoveryBody, startDiscoveryServer } from './lib/discovery_server.mjs';
import { settingsFile } from './lib/settings_file.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const NO_ADDRESS = 'Indiquez l’adresse Web de votre institution.';
const NO_SERVER = 'Aucun serveur n’est encore configuré.';
const UNREACHABLE = 'Serveur injoignable. Vérifiez l’adresse et votre connexion Internet.';
const BACKEND_DOWN =
  'Le Web VORN répond, mais son service de données (Backend) est indisponible. Réessayez plus tard ou travaillez hors connexion.';
const VERIFIED = /^Connexion vérifiée en (\d+) ms\.$/;

let workDir;
let discovery;

before(async () => {
  workDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-discovery-'));
  const ca = await buildTestCa(workDir);
  const issued = await ca.issue('discovery', { hosts: ['127.0.0.1'] });
  discovery = await startDiscoveryServer({ cert: issued.certPem, key: issued.keyPem });
});

after(async () => {
  await discovery?.close();
  if (workDir) await rm(workDir, { recursive: true, force: true });
});

// A settings file; every server in it is on 127.0.0.1 (port 9 is closed).
function settingsWith({ active = '', servers = [] } = {}) {
  return settingsFile({
    active,
    servers: servers.map((url, i) => ({ url, label: `serveur ${i}`, last_opened: 100 + i })),
  });
}

// The header values of a recorded request, by name (any case).
function headerValues(request, name) {
  const values = [];
  for (let i = 0; i < request.rawHeaders.length; i += 2) {
    if (request.rawHeaders[i].toLowerCase() === name) values.push(request.rawHeaders[i + 1]);
  }
  return values;
}

test('save_server with a host typed with a path stores its normal form first and active', async (t) => {
  discovery.answer();
  const earlier = 'https://127.0.0.1:9/';
  await withLocalScreen(t, { settings: settingsWith({ active: earlier, servers: [earlier] }) }, async (app, page) => {
    const key = `${discovery.origin}/`;
    const before = discovery.requests.length;
    const reply = await page.invoke('save_server', { address: ` ${discovery.address}/agenda/ `, label: ' Greffe ' });
    assert.equal(reply.ok, true, reply.error);
    assert.deepEqual(Object.keys(reply.value), ['diagnostic', 'state']);
    const { diagnostic, state } = reply.value;
    assert.deepEqual(Object.keys(diagnostic), ['url', 'address_ok', 'web_ok', 'backend_ok', 'latency_ms', 'message']);
    assert.equal(diagnostic.url, key);
    assert.deepEqual([diagnostic.address_ok, diagnostic.web_ok, diagnostic.backend_ok], [true, true, true]);
    assert.equal(diagnostic.message, `Connexion vérifiée en ${diagnostic.latency_ms} ms.`);
    assert.equal(state.active, key);
    assert.deepEqual(state.servers.map((server) => server.url), [key, earlier]);
    assert.equal(state.servers[0].label, 'Greffe');
    assert.equal(state.servers[0].last_latency_ms, diagnostic.latency_ms);

    // One GET of the discovery answer, as the probe sends it.
    const sent = discovery.requests.slice(before);
    assert.equal(sent.length, 1);
    assert.equal(sent[0].method, 'GET');
    assert.equal(sent[0].path, '/mobile/setup/');
    assert.equal(sent[0].httpVersion, '1.1');
    assert.deepEqual(headerValues(sent[0], 'accept'), ['application/json']);
    assert.deepEqual(headerValues(sent[0], 'user-agent'), ['VORN-Agenda-Desktop/1.0.0']);

    const file = await app.readSettings();
    assert.equal(file.active, key);
    assert.deepEqual(file.servers.map((server) => server.url), [key, earlier]);
    assert.equal(file.servers[1].last_opened, 100);

    // check_active tests the saved server again and stamps it.
    discovery.answer({ headDelay: 30 });
    const checked = await page.invoke('check_active', {});
    assert.equal(checked.ok, true, checked.error);
    assert.match(checked.value.message, VERIFIED);
    assert.ok(checked.value.latency_ms >= 30);
    const stamped = await app.readSettings();
    assert.equal(stamped.servers[0].last_latency_ms, checked.value.latency_ms);
  });
});

test('a server whose backend is down is not saved and the file is left untouched', async (t) => {
  discovery.answer({ body: discoveryBody({ backend_reachable: false }) });
  const earlier = 'https://127.0.0.1:9/';
  await withLocalScreen(t, { settings: settingsWith({ active: earlier, servers: [earlier] }) }, async (app, page) => {
    const file = app.settingsPath;
    const before = await fileFingerprint(file);
    const reply = await page.invoke('save_server', { address: discovery.address });
    assert.equal(reply.ok, true, reply.error);
    const { diagnostic, state } = reply.value;
    assert.deepEqual([diagnostic.address_ok, diagnostic.web_ok, diagnostic.backend_ok], [true, true, false]);
    assert.equal(diagnostic.message, BACKEND_DOWN);
    assert.equal(state.active, earlier);
    assert.deepEqual(state.servers.map((server) => server.url), [earlier]);
    assert.deepEqual(await fileFingerprint(file), before);
  });
});

test('probe_server with an empty address answers the failed diagnosis with the raw address', async (t) => {
  await withLocalScreen(t, {}, async (app, page) => {
    const connections = discovery.connections;
    for (const address of ['', '   ']) {
      assert.deepEqual(await page.invoke('probe_server', { address }), {
        ok: true,
        value: { url: address, address_ok: false, web_ok: false, backend_ok: false, latency_ms: 0, message: NO_ADDRESS },
      });
    }
    assert.deepEqual(await page.invoke('save_server', { address: '' }), { ok: false, error: NO_ADDRESS });
    assert.equal(discovery.connections, connections);
    assert.equal(await app.readSettingsFile(), null);
  });
});

test('check_active with no server fails without network traffic', async (t) => {
  // Every probe of this launch would go through this proxy: it counts the attempts.
  let attempts = 0;
  const proxy = net.createServer((socket) => {
    attempts += 1;
    socket.destroy();
  });
  proxy.listen(0, '127.0.0.1');
  await once(proxy, 'listening');
  t.after(() => new Promise((resolve) => proxy.close(resolve)));
  const env = { HTTPS_PROXY: `http://127.0.0.1:${proxy.address().port}` };
  await withLocalScreen(t, { env }, async (app, page) => {
    assert.deepEqual(await page.invoke('check_active', {}), { ok: false, error: NO_SERVER });
    assert.equal(attempts, 0);
    assert.equal(await app.readSettingsFile(), null);
    // The same launch does reach the proxy when it has something to test.
    const probed = await page.invoke('probe_server', { address: discovery.address });
    assert.equal(probed.value.address_ok, true);
    assert.equal(attempts, 1);
  });
});

test('the probe rejects a server whose CA is only in the system store', async (t) => {
  // Another CA, made known to the system store the way OpenSSL reads it.
  const storeDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-system-store-'));
  t.after(() => rm(storeDir, { recursive: true, force: true }));
  const systemCa = await createTestCa(storeDir, { name: 'VORN System Store CA' });
  const issued = await systemCa.issue('system', { hosts: ['127.0.0.1'] });
  const outsider = await startDiscoveryServer({ cert: issued.certPem, key: issued.keyPem });
  t.after(() => outsider.close());
  discovery.answer();
  const env = { SSL_CERT_FILE: systemCa.certFile, SSL_CERT_DIR: storeDir };
  await withLocalScreen(t, { env }, async (app, page) => {
    const rejected = await page.invoke('probe_server', { address: outsider.origin });
    assert.deepEqual(rejected, {
      ok: true,
      value: { url: `${outsider.origin}/`, address_ok: true, web_ok: false, backend_ok: false, latency_ms: 0, message: UNREACHABLE },
    });
    assert.equal(outsider.requests.length, 0);
    // The build's own test CA is carried: its server passes.
    const accepted = await page.invoke('probe_server', { address: discovery.origin });
    assert.equal(accepted.ok, true, accepted.error);
    assert.match(accepted.value.message, VERIFIED);
  });
});
