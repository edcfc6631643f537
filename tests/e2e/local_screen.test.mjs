// The local window "settings": the local screen on vorn://localhost with its
// content security policy, and the navigation guard that keeps it there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { LOCAL_SCREEN_URL, sleep, waitFor } from './lib/harness.mjs';
import { expectReturns } from './lib/pages.mjs';
import { startRecordingProxy } from './lib/recording_proxy.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

// Starts the application and connects to its local screen once loaded. Every
// address outside the machine goes to a recording proxy (app.proxy), which
// answers it.
async function withScreen(t, body) {
  const proxy = await startRecordingProxy();
  t.after(() => proxy.close());
  await withLocalScreen(t, { chromiumFlags: [proxy.flag] }, (app, page) => {
    app.proxy = proxy;
    return body(app, page);
  });
}

// The policy that applies to the page: the response header when the web view
// can set one, else the <meta http-equiv> inserted at the top of <head>.
// (The page reads its own files with XMLHttpRequest: Qt 6.4 offers no fetch()
// on an application scheme.)
async function pagePolicy(page) {
  return page.evaluate(`new Promise((resolve, reject) => {
    const meta = document.querySelector('meta[http-equiv="Content-Security-Policy" i]');
    if (meta) return resolve({ meta: meta.getAttribute('content'), first: document.head.firstElementChild === meta });
    const request = new XMLHttpRequest();
    request.open('GET', location.href);
    request.onload = () => resolve({ header: request.getResponseHeader('content-security-policy') });
    request.onerror = () => reject(new Error('cannot read ' + location.href));
    request.send();
  })`);
}

// The directives of a policy: name -> list of sources.
function directives(policy) {
  const map = new Map();
  for (const part of policy.split(';')) {
    const [name, ...sources] = part.trim().split(/\s+/);
    if (name) map.set(name, sources);
  }
  return map;
}

// The served bytes of a path of the local screen, read by the page itself.
async function servedBytes(page, path) {
  const base64 = await page.evaluate(`new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', ${JSON.stringify(path)});
    request.responseType = 'arraybuffer';
    request.onload = () => {
      if (request.status !== 200) return reject(new Error('HTTP ' + request.status));
      let text = '';
      for (const byte of new Uint8Array(request.response)) text += String.fromCharCode(byte);
      resolve(btoa(text));
    };
    request.onerror = () => reject(new Error('cannot read ${path}'));
    request.send();
  })`);
  return Buffer.from(base64, 'base64');
}

const sha256Source = (bytes) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;

test('the local screen is served on vorn://localhost in the window "VORN Agenda"', async (t) => {
  await withScreen(t, async (app, page) => {
    assert.equal(await page.evaluate('location.href'), LOCAL_SCREEN_URL);
    assert.deepEqual(await page.evaluate('[location.protocol, location.host]'), ['vorn:', 'localhost']);
    assert.deepEqual(await app.shownTitles(), ['VORN Agenda']);
    assert.equal((await app.pages()).length, 1);
  });
});

test('the local screen’s own script runs there: with no server saved, the first-run view with the shell’s data', async (t) => {
  await withScreen(t, async (_app, page) => {
    await waitFor(() => page.evaluate(`document.body.dataset.view === 'first' && document.querySelectorAll('[data-pages] .vd-tile').length === 7`), {
      what: 'the first-run view and the page tiles',
    });
    const shown = await page.evaluate(`({
      version: document.querySelector('[data-version]').textContent,
      hint: document.querySelector('[data-open] kbd').textContent,
      tiles: Array.from(document.querySelectorAll('[data-pages] .vd-tile span')).map((span) => span.textContent),
      tabs: document.querySelector('[data-mode-tabs]').hidden,
      message: document.querySelector('[data-result]').textContent,
      functions: [typeof window.refreshDesktopState, typeof window.showServerSettings],
    })`);
    assert.deepEqual(shown, {
      version: 'v1.0.0 · Windows',
      hint: 'Ctrl+O',
      tiles: ['Préparer les audiences', 'Mes audiences', 'Notes', 'Tableau de bord', 'Paramétrage des audiences', 'Outils du bureau', 'Mes fichiers (VORN Cloud)'],
      tabs: true,
      message: '',
      functions: ['function', 'function'],
    });
  });
});

test('the policy admits exactly the two served scripts by their SHA-256', async (t) => {
  await withScreen(t, async (_app, page) => {
    const found = await pagePolicy(page);
    const policy = found.meta ?? found.header;
    assert.ok(policy, 'the page carries a content security policy');
    if (found.meta !== undefined) assert.equal(found.first, true, 'the policy stands first in <head>');

    const toolbar = sha256Source(await servedBytes(page, '/platform-toolbar.js'));
    const main = sha256Source(await servedBytes(page, '/main.js'));
    const parsed = directives(policy);
    assert.deepEqual(parsed.get('script-src'), ["'self'", "'unsafe-inline'", toolbar, main]);
    assert.deepEqual(parsed.get('default-src'), ["'self'"]);
    assert.deepEqual(parsed.get('img-src'), ["'self'", 'data:']);
    assert.deepEqual(parsed.get('style-src'), ["'self'", "'unsafe-inline'"]);
  });
});

test('an inline script or event handler added to the local screen does not run', async (t) => {
  await withScreen(t, async (_app, page) => {
    const outcome = await page.evaluate(`new Promise((resolve) => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(script);
      const image = document.createElement('img');
      image.setAttribute('onerror', 'window.__handlerRan = true;');
      image.src = 'data:,not-an-image';
      document.body.appendChild(image);
      setTimeout(() => resolve({
        inline: window.__inlineRan === true,
        handler: window.__handlerRan === true,
        violations,
      }), 500);
    })`);
    assert.equal(outcome.inline, false, 'inline script ran');
    assert.equal(outcome.handler, false, 'inline event handler ran');
    assert.ok(outcome.violations.some((directive) => directive.startsWith('script-src')), JSON.stringify(outcome));
  });
});

const REFUSED = [
  'https://example.com/',
  'data:text/html,<p>outside</p>',
  'vorn://other-host/index.html',
  'http://localhost/index.html',
  'vorn://localhost/__vorn_update__/install',
  'vorn://localhost/__vorn_update__/install?from=page#now',
  'https://x.test/__vorn_update__/install',
  // Addresses that leave the program elsewhere, and addresses the URL
  // Standard refuses although the web engine would load them.
  'mailto:greffe@example.org',
  'sftp://example.org/partage',
  'http://xn--a.test/agenda/',
  'sftp://[fe80::1%25eth0]/',
];

// Tries an address once as the browser would (typed or opened), once from the
// page itself, and checks that the same document is still shown.
async function assertStays(page, address) {
  await page.evaluate('window.__stay = "still here"');
  await page.navigate(address).catch(() => {});
  await page.evaluate(`location.href = ${JSON.stringify(address)}; true`).catch(() => {});
  await sleep(400);
  assert.equal(await page.evaluate('location.href'), LOCAL_SCREEN_URL, address);
  assert.equal(await page.evaluate('window.__stay'), 'still here', `${address}: the page was reloaded`);
}

test('the guard refuses outside addresses and the installation route; the page stays', async (t) => {
  await withScreen(t, async (app, page) => {
    for (const address of REFUSED) await assertStays(page, address);
    assert.deepEqual(await app.openerCalls(), [], 'a refused address went to the system opener');
    assert.equal((await app.pages()).length, 1, 'a refused address opened a window');
    assert.deepEqual(app.proxy.requests, [], 'a refused address was asked for');

    // The same way of navigating does move the window within its own origin.
    await page.navigate('vorn://localhost/index.html?again=1');
    await app.waitForPage({ url: 'vorn://localhost/index.html?again=1' });
    assert.equal(await page.evaluate('window.__stay'), undefined);
  });
});

// The web engine shows about: documents without asking the window first:
// the window puts them to the guard once shown and, refused, goes back to the
// local screen (a fresh document of it).
const ABOUT = ['about:blank', 'about:blank#x', 'about:blank?x', 'about:srcdoc', 'about:version'];

test('the guard refuses about: addresses; the window returns to the local screen', async (t) => {
  await withScreen(t, async (app, page) => {
    for (const address of ABOUT) {
      for (const how of ['typed', 'script']) await expectReturns(page, address, how, LOCAL_SCREEN_URL);
    }
    assert.equal(await page.evaluate('typeof window.__VORN__.invoke'), 'function');
    assert.deepEqual(await app.openerCalls(), []);
    assert.equal((await app.pages()).length, 1);
  });
});

test('a command whose arguments are not an object is refused; one called without arguments runs', async (t) => {
  await withScreen(t, async (_app, page) => {
    for (const [command, args] of [['open_platform', [1]], ['desktop_state', null], ['set_auto_open', 1]]) {
      assert.deepEqual(
        await page.invoke(command, args),
        { ok: false, error: `arguments invalides pour la commande \`${command}\` : objet attendu` },
        JSON.stringify(args)
      );
    }
    const state = await page.evaluate(
      `window.__VORN__.invoke('desktop_state').then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: String(error) }))`
    );
    assert.equal(state.ok, true, JSON.stringify(state));
    assert.equal(state.value.platform_open, false);
  });
});
