// The local screen in headless Chromium: its files served from src/ by a
// small loopback server with the content security policy the shell sends,
// a recording mock of window.__VORN__.invoke answered from the test, and the
// page's clock under the test's control.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser.mjs';

export const SRC = fileURLToPath(new URL('../../../src/', import.meta.url));
const POLICY = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'";
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

// The start of every test's clock: a Thursday noon in Paris.
export const NOW = Date.parse('2024-03-14T11:00:00Z');
export const NOW_SECS = NOW / 1000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function filesUnder(dir, prefix = '/') {
  const found = new Map();
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      for (const [key, bytes] of await filesUnder(full, `${prefix}${entry.name}/`)) found.set(key, bytes);
    } else if (entry.isFile()) {
      found.set(prefix + entry.name, await readFile(full));
    }
  }
  return found;
}

const sha256Source = (bytes) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;

// Serves src/ as the shell serves its own origin: a path that is no file is
// answered with index.html, and HTML pages carry the policy with the
// SHA-256 sources of the two scripts.
export async function startServer() {
  const files = await filesUnder(SRC);
  const hashes = ['/platform-toolbar.js', '/main.js'].map((key) => sha256Source(files.get(key)));
  const policy = `${POLICY} ${hashes.join(' ')}`;
  const requests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    let key = decodeURIComponent(url.pathname).replace(/\/$/, '');
    if (!files.has(key)) key = files.has(`${key}.html`) ? `${key}.html` : files.has(`${key}/index.html`) ? `${key}/index.html` : '/index.html';
    const headers = { 'content-type': TYPES[path.extname(key)] ?? 'application/octet-stream', 'cache-control': 'no-store' };
    if (key.endsWith('.html')) headers['content-security-policy'] = policy;
    response.writeHead(200, headers);
    response.end(files.get(key));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    policy,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// ---- Replies of the mock ----

const REFUSED = Symbol('refused');
export const HOLD = Symbol('hold');
export const refuse = (text) => ({ [REFUSED]: text });

// What the page sees of the shell: every call is recorded; its reply comes
// from the queue of that command, else from `replies[command]` (a value, a
// refusal, HOLD, or a function of the arguments giving one of those). A held
// call waits for release().
export class InvokeMock {
  constructor(replies = {}) {
    this.replies = { ...replies };
    this.queues = new Map();
    this.calls = [];
    this.held = [];
  }

  queue(command, ...replies) {
    const queue = this.queues.get(command) ?? [];
    queue.push(...replies);
    this.queues.set(command, queue);
  }

  commands() {
    return this.calls.map((call) => call.command);
  }

  callsOf(command) {
    return this.calls.filter((call) => call.command === command);
  }

  async handle(command, argsText) {
    const args = JSON.parse(argsText);
    this.calls.push({ command, args });
    const queue = this.queues.get(command);
    let reply = queue && queue.length ? queue.shift() : this.replies[command];
    if (typeof reply === 'function') reply = reply(args);
    if (reply === HOLD) {
      reply = await new Promise((resolve) => this.held.push({ command, args, resolve }));
    }
    if (reply === undefined) return { ok: false, error: `no reply for ${command}` };
    if (reply && typeof reply === 'object' && REFUSED in reply) return { ok: false, error: reply[REFUSED] };
    return { ok: true, value: reply };
  }

  heldOf(command) {
    return this.held.filter((call) => call.command === command);
  }

  // Answers the oldest held call of `command` (the newest with `newest`).
  release(command, reply, { newest = false } = {}) {
    const index = newest ? this.held.findLastIndex((call) => call.command === command) : this.held.findIndex((call) => call.command === command);
    if (index < 0) throw new Error(`no held call of ${command}`);
    const [call] = this.held.splice(index, 1);
    call.resolve(reply);
  }
}

// The page-side API as the shell installs it, before the page's own scripts:
// a frozen global object whose invoke answers a promise, rejected with the
// refusal's text.
const PAGE_API = `(() => {
  const invoke = (command, args) =>
    window.__vornTestInvoke(String(command), JSON.stringify(args === undefined ? {} : args)).then((reply) =>
      reply.ok ? reply.value : Promise.reject(reply.error));
  Object.defineProperty(window, '__VORN__', { value: Object.freeze({ invoke }), enumerable: true });
})();`;

// ---- Data ----

export const PAGES = [
  ['home', 'Agenda'],
  ['prepare', 'Préparer les audiences'],
  ['receive', 'Mes audiences'],
  ['notes', 'Notes'],
  ['board', 'Tableau de bord'],
  ['settings', 'Paramétrage des audiences'],
  ['office', 'Outils du bureau'],
  ['files', 'Mes fichiers (VORN Cloud)'],
];

export function moduleInfo(openServer = null) {
  return { name: 'VORN Agenda', start: '/agenda/', pages: PAGES, open_server: openServer };
}

export function server(url, fields = {}) {
  return { url, label: '', last_ok: 0, last_latency_ms: 0, last_opened: 0, ...fields };
}

export function desktopState(fields = {}) {
  const servers = fields.servers ?? [];
  return {
    active: servers.length ? servers[0].url : '',
    auto_open: false,
    servers,
    version: '1.0.0',
    os: 'Windows',
    platform_open: false,
    ...fields,
  };
}

export function diagnostic(url, flags = {}, message = 'Serveur VORN disponible.') {
  return { url, address_ok: true, web_ok: true, backend_ok: true, latency_ms: 42, message, ...flags };
}

// ---- The page ----

// Opens the local screen with the mock (or without any page-side API when
// `api` is false), the clock installed at NOW and paused there.
export async function openScreen(browser, site, mock, options = {}) {
  const { api = true, viewport = { width: 980, height: 680 }, colorScheme = 'light', reducedMotion = 'no-preference' } = options;
  const context = await browser.newContext({ viewport, colorScheme, reducedMotion, locale: 'fr-FR', timezoneId: 'Europe/Paris' });
  const page = await context.newPage();
  const errors = [];
  const violations = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    // The browser's own request for a favicon is no request of the page.
    if (message.type() === 'error' && !message.location().url?.endsWith('/favicon.ico')) {
      errors.push(`${message.text()} (${message.location().url})`);
    }
  });
  await page.exposeBinding('__vornCspViolation', (_source, directive) => violations.push(directive));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => window.__vornCspViolation(event.violatedDirective));
  });
  if (api) {
    await page.exposeFunction('__vornTestInvoke', (command, argsText) => mock.handle(command, argsText));
    await page.addInitScript({ content: PAGE_API });
  }
  // Installed a minute early, so that the pause lands on NOW however long the installation took.
  await page.clock.install({ time: NOW - 60000 });
  await page.clock.pauseAt(NOW);
  if (options.beforeLoad) await options.beforeLoad(page);
  await page.goto(`${site.origin}/index.html`, { waitUntil: 'load' });
  const screen = new Screen(page, context, mock, errors, violations);
  return screen;
}

export class Screen {
  constructor(page, context, mock, errors, violations) {
    this.page = page;
    this.context = context;
    this.mock = mock;
    this.errors = errors;
    this.violations = violations;
  }

  close() {
    return this.context.close();
  }

  // Loads the page again in the same tab: session storage and the mock stay.
  async reload() {
    await this.page.reload({ waitUntil: 'load' });
  }

  // Polls `fn` (evaluated in the page with `arg`) until it answers a truthy value.
  async until(fn, arg, what = String(fn)) {
    const deadline = Date.now() + 5000;
    for (;;) {
      const value = await this.page.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await sleep(15);
    }
  }

  // Waits until `command` has been called `count` times in all.
  async calls(command, count = 1) {
    const deadline = Date.now() + 5000;
    while (this.mock.callsOf(command).length < count) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for call ${count} of ${command}; calls: ${this.mock.commands()}`);
      await sleep(10);
    }
    return this.mock.callsOf(command);
  }

  // Waits until a call of `command` is held.
  async held(command, count = 1) {
    const deadline = Date.now() + 5000;
    while (this.mock.heldOf(command).length < count) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for a held ${command}`);
      await sleep(10);
    }
  }

  // Lets replies already sent reach the page and their handlers run.
  async settle() {
    for (let i = 0; i < 5; i += 1) {
      await this.page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
      await sleep(20);
    }
  }

  view() {
    return this.page.evaluate(() => document.body.getAttribute('data-view'));
  }

  async waitView(name) {
    await this.until((expected) => document.body.getAttribute('data-view') === expected, name, `view ${name}`);
  }

  text(selector) {
    return this.page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
  }

  async waitText(selector, expected) {
    await this.until(
      ([s, e]) => document.querySelector(s)?.textContent === e,
      [selector, expected],
      `${selector} to read ${JSON.stringify(expected)}`
    );
  }

  message() {
    return this.text('[data-result]');
  }

  waitMessage(expected) {
    return this.waitText('[data-result]', expected);
  }

  isHidden(selector) {
    return this.page.evaluate((s) => document.querySelector(s).hidden, selector);
  }

  // Whether the element takes up room on the screen.
  shown(selector) {
    return this.page.evaluate((s) => {
      const element = document.querySelector(s);
      return Boolean(element) && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    }, selector);
  }

  status() {
    return this.page.evaluate(() => ({
      kind: document.querySelector('.vd-status').getAttribute('data-status'),
      title: document.querySelector('[data-status-title]').textContent,
      detail: document.querySelector('[data-status-detail]').textContent,
    }));
  }

  async waitStatus(kind) {
    await this.until((k) => document.querySelector('.vd-status').getAttribute('data-status') === k, kind, `status ${kind}`);
    return this.status();
  }

  // The items of a diagnosis list: [state or null, text, summary?].
  diag(selector) {
    return this.page.evaluate((s) => {
      const list = document.querySelector(s);
      return {
        hidden: list.hidden,
        items: Array.from(list.children).map((item) => [
          item.getAttribute('data-state'),
          item.textContent,
          item.classList.contains('is-summary'),
        ]),
      };
    }, selector);
  }

  click(selector) {
    return this.page.click(selector);
  }

  // Advances the page's clock by `ms`, running the timers due on the way.
  async tick(ms) {
    await this.page.clock.runFor(ms);
  }
}

// The states a server diagnosis gives on a list.
export function diagItems(states, summary) {
  const texts = ['Adresse valide et sécurisée (HTTPS)', 'Serveur Web VORN joignable', 'Service de données (Backend) disponible'];
  const items = texts.map((text, index) => [states ? states[index] : null, text, false]);
  if (summary !== undefined) items.push([null, summary, true]);
  return items;
}

// One server and one browser for a test file; open() gives a fresh page
// (its own context, so its own session storage) closed after the test, and
// fails the test on any page error unless `allowErrors` is set.
export function useScreens({ before, after }) {
  let site;
  let browser;
  before(async () => {
    site = await startServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });
  return {
    site: () => site,
    // `replies`: the mock's replies by command; `options.queue`: one-shot
    // replies taken first, by command; the other options go to openScreen.
    async open(t, replies = {}, options = {}) {
      const mock = new InvokeMock({ module_info: moduleInfo(), ...replies });
      for (const [command, queued] of Object.entries(options.queue ?? {})) mock.queue(command, ...queued);
      const screen = await openScreen(browser, site, mock, options);
      t.after(async () => {
        await screen.close();
        if (!options.allowErrors && screen.errors.length) throw new Error(`page errors: ${screen.errors.join(' | ')}`);
      });
      return screen;
    },
  };
}
