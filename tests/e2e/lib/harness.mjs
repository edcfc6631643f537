// Starts the built application under its own Xvfb display with a private
// home, runtime folder and (when asked) session bus, and drives its web views
// over Qt WebEngine's remote-debugging port: only once the program has said
// that its own DevTools server listens there (App.debuggingPort).
//
//   const app = await launchApp({ settings: '{...}' });
//   const page = await app.connectPage({ url: LOCAL_SCREEN_URL });
//   await page.evaluate('document.title');
//   await app.stop();
//
// The binary comes from VORN_APP_BINARY (set by CTest), else build/bin/vorn-agenda.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmod, mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startOpenbox } from './openbox.mjs';
import { trustInNss } from './test_ca.mjs';
import { startWindowManager } from './window_manager.mjs';
import { X11Connection } from './x11.mjs';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const APP_BINARY = process.env.VORN_APP_BINARY || path.join(REPO_ROOT, 'build/bin/vorn-agenda');
export const APP_ID = 'app.vorn.agenda';
export const LOCAL_SCREEN_URL = 'vorn://localhost/index.html';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Settles as `promise` does, or rejects after `ms` milliseconds with `what` in the message.
export async function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer within ${ms} ms: ${what}`)), ms);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls `probe` until it gives a value other than undefined/false, or throws after `timeout` ms.
// A probe that never settles counts as failed once the time is up.
export async function waitFor(probe, { timeout = 20000, interval = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await within(probe(), Math.max(deadline - Date.now(), 0) + interval, what);
      if (value !== undefined && value !== false && value !== null) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}` + (lastError ? `: ${lastError.message}` : ''));
    }
    await sleep(interval);
  }
}

// The lowest port of the range the kernel hands out by itself: for a bind to
// port 0 and for the local end of outgoing connections.
async function ephemeralPortsFrom() {
  try {
    const [low] = (await readFile('/proc/sys/net/ipv4/ip_local_port_range', 'utf8')).trim().split(/\s+/);
    return Number.parseInt(low, 10) || null;
  } catch {
    return null;
  }
}

function canListen(port) {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.once('error', () => resolve(false));
    server.listen(port, '127.0.0.1', () => server.close(() => resolve(true)));
  });
}

// A loopback port that nothing holds now, for a process to bind later. It
// lies below the kernel's own range, so no bind to port 0 and no outgoing
// connection takes it in between: only another explicit choice of the same
// number could. Where that range leaves no room, a port the kernel handed
// out and took back.
export async function freePort() {
  const low = await ephemeralPortsFrom();
  const span = low === null ? 0 : Math.min(low - 1025, 16000);
  for (let attempt = 0; span >= 1000 && attempt < 100; attempt++) {
    const port = low - 1 - Math.floor(Math.random() * span);
    if (await canListen(port)) return port;
  }
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// Xvfb picks a free display itself and writes its number to the descriptor we pass.
export async function startXvfb({ width = 1600, height = 1200 } = {}) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  let text = '';
  const display = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`Xvfb did not start: ${stderr}`));
    }, 60000);
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(Number.parseInt(text, 10));
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended (${code}): ${stderr}`));
    });
  });
  child.stdio[3].destroy();
  return { child, display };
}

// The bus listens on a socket file in the test's own folder, where the test's
// D-Bus clients (lib/dbus.mjs) reach it.
export async function startSessionBus(dir) {
  const listen = `unix:path=${path.join(dir, 'session-bus')}`;
  const child = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=${listen}`, '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let text = '';
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('dbus-daemon did not start'));
    }, 60000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(text.split('\n')[0].trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`dbus-daemon ended (${code})`));
    });
  });
  return { child, address };
}

// Ends a helper process we started: SIGTERM, then SIGKILL after `grace` ms.
// With `group`, the whole process group the child leads (its own helper
// processes) is signalled, and anything left of it is killed at the end.
export async function stopProcess(child, { group = false, grace = 5000 } = {}) {
  if (!child) return;
  const signal = (name) => {
    try {
      if (group) process.kill(-child.pid, name);
      else child.kill(name);
    } catch {
      // already gone
    }
  };
  if (child.exitCode === null && child.signalCode === null) {
    const exited = once(child, 'exit');
    signal('SIGTERM');
    const timer = setTimeout(() => signal('SIGKILL'), grace);
    await exited;
    clearTimeout(timer);
  }
  if (group) signal('SIGKILL');
}

// The recording system opener: appends its argument list as one JSON line.
function openerScript(logFile) {
  return `#!${process.execPath}
require('node:fs').appendFileSync(${JSON.stringify(logFile)}, JSON.stringify(process.argv.slice(2)) + '\\n');
`;
}

// The program's own lines about its DevTools server (the web engine's).
const DEVTOOLS_LISTENING = /DevTools listening on (ws:\/\/[^\s/]+:(\d+)\/devtools\/browser\/\S+)/;
const DEVTOOLS_NOT_STARTED = /Cannot start http server for devtools/;

// The port that QTWEBENGINE_REMOTE_DEBUGGING ("[address:]port") names, or null.
function debuggingPortOf(env) {
  const value = env.QTWEBENGINE_REMOTE_DEBUGGING;
  if (!value) return null;
  return Number(value.slice(value.lastIndexOf(':') + 1));
}

// Resolves with { port } when the server on `port` is the one the program's
// line announced: the line names that port, and the server there gives the
// browser address of that line. Otherwise with { error }.
async function checkDevTools(asked, announced, expected) {
  if (announced !== asked) return { error: `the program's DevTools server listens on ${announced}, not ${asked}` };
  try {
    const response = await fetch(`http://127.0.0.1:${asked}/json/version`, { signal: AbortSignal.timeout(20000) });
    const { webSocketDebuggerUrl } = await response.json();
    if (webSocketDebuggerUrl === expected) return { port: asked };
    return { error: `the DevTools server on port ${asked} is another browser (${webSocketDebuggerUrl}, not ${expected})` };
  } catch (error) {
    return { error: `the DevTools server on port ${asked} did not answer: ${error.message}` };
  }
}

// A small DevTools-protocol client for one page target.
export class PageSession {
  #socket;
  #nextId = 1;
  #pending = new Map();
  #listeners = new Set();

  static async connect(webSocketDebuggerUrl) {
    const socket = new WebSocket(webSocketDebuggerUrl);
    const opened = new Promise((resolve, reject) => {
      socket.addEventListener('open', resolve, { once: true });
      socket.addEventListener('error', () => reject(new Error(`cannot reach ${webSocketDebuggerUrl}`)), { once: true });
    });
    try {
      await within(opened, 20000, `the DevTools connection ${webSocketDebuggerUrl}`);
    } catch (error) {
      socket.close();
      throw error;
    }
    return new PageSession(socket);
  }

  constructor(socket) {
    this.#socket = socket;
    socket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      if (message.id !== undefined) {
        const waiter = this.#pending.get(message.id);
        if (!waiter) return;
        this.#pending.delete(message.id);
        if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
        else waiter.resolve(message.result);
      } else {
        for (const listener of this.#listeners) listener(message);
      }
    });
    socket.addEventListener('close', () => {
      for (const waiter of this.#pending.values()) waiter.reject(new Error('DevTools connection closed'));
      this.#pending.clear();
    });
  }

  // A call that has no answer within `timeout` ms is rejected: a page that
  // stopped answering fails the test there, with the call named.
  send(method, params = {}, { timeout = 60000 } = {}) {
    const id = this.#nextId++;
    this.#socket.send(JSON.stringify({ id, method, params }));
    const answer = new Promise((resolve, reject) => this.#pending.set(id, { resolve, reject, method }));
    const what = `${method} ${JSON.stringify(params).slice(0, 200)}`;
    return within(answer, timeout, what).finally(() => this.#pending.delete(id));
  }

  // Protocol events ({ method, params }) as they arrive.
  onEvent(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  // Evaluates an expression in the page (promises awaited) and returns its value.
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (result.exceptionDetails) {
      const details = result.exceptionDetails;
      throw new Error(details.exception?.description ?? details.exception?.value ?? details.text);
    }
    return result.result.value;
  }

  // Calls window.__VORN__.invoke; resolves with { ok, value } or { ok: false, error }.
  invoke(command, args = {}) {
    return this.evaluate(
      `window.__VORN__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
        '.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: String(error) }))'
    );
  }

  navigate(url) {
    return this.send('Page.navigate', { url });
  }

  close() {
    this.#socket.close();
  }
}

export class App {
  constructor(fields) {
    Object.assign(this, fields);
    this.closed = false;
  }

  get configDir() {
    return path.join(this.env.XDG_CONFIG_HOME, APP_ID);
  }

  get settingsPath() {
    return path.join(this.configDir, 'desktop-settings.json');
  }

  // The settings file's bytes, or null when there is none.
  async readSettingsFile() {
    try {
      return await readFile(this.settingsPath);
    } catch (error) {
      if (error.code === 'ENOENT') return null;
      throw error;
    }
  }

  // The settings file read as JSON.
  async readSettings() {
    return JSON.parse((await this.readSettingsFile()).toString('utf8'));
  }

  // The addresses handed to xdg-open, one argument list per call.
  async openerCalls() {
    try {
      const text = await readFile(this.openerLog, 'utf8');
      return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
    } catch (error) {
      if (error.code === 'ENOENT') return [];
      throw error;
    }
  }

  get output() {
    return { stdout: this.stdout.join(''), stderr: this.stderr.join('') };
  }

  // The port of the program's own DevTools server: the program has said that
  // its server listens there, and the server there carries the browser id of
  // that line. Rejects when the program ended or runs without one.
  async debuggingPort({ timeout = 60000 } = {}) {
    const state = await within(this.devTools, timeout, 'the program’s line that its DevTools server started');
    if (state.error) throw new Error(state.error);
    return state.port;
  }

  // The page targets of every web view.
  async pages() {
    const port = await this.debuggingPort();
    const response = await fetch(`http://127.0.0.1:${port}/json/list`, { signal: AbortSignal.timeout(20000) });
    const targets = await response.json();
    return targets.filter((target) => target.type === 'page');
  }

  // Waits for a page whose url / title match (strings compare exactly, RegExps test).
  async waitForPage({ url, title, timeout = 30000 } = {}) {
    const matches = (want, have) => want === undefined || (want instanceof RegExp ? want.test(have) : want === have);
    return waitFor(
      async () => {
        if (this.exit) throw new Error(`the application ended (${JSON.stringify(this.exit)})`);
        return (await this.pages()).find((page) => matches(url, page.url) && matches(title, page.title));
      },
      { timeout, what: `a page ${url ?? ''} ${title ?? ''}` }
    );
  }

  async connectPage(filter = { url: LOCAL_SCREEN_URL }) {
    const target = await this.waitForPage(filter);
    const session = await PageSession.connect(target.webSocketDebuggerUrl);
    this.sessions.push(session);
    return session;
  }

  // Waits until the page's document has loaded: `url` when given, else any
  // document but the empty one a web view starts with.
  async waitForLoaded(session, { url, timeout = 30000 } = {}) {
    const at = url === undefined ? 'location.href !== "about:blank"' : `location.href === ${JSON.stringify(url)}`;
    await waitFor(() => session.evaluate(`${at} && document.readyState === "complete"`), {
      timeout,
      what: `the document ${url ?? ''}`,
    });
  }

  async x11() {
    if (!this.x11Connection) this.x11Connection = await X11Connection.open(this.display);
    return this.x11Connection;
  }

  // The top-level X windows of a process (this application by default).
  async windowsOf(pid = this.pid) {
    const x = await this.x11();
    return (await x.topLevelWindows()).filter((window) => window.pid === pid);
  }

  // The titles of the application's shown windows, sorted.
  async shownTitles() {
    return (await this.windowsOf()).filter((window) => window.viewable).map((window) => window.title).sort();
  }

  // Asks the shown window with this title to close, as a window manager would.
  async closeWindow(title) {
    const x = await this.x11();
    const window = await waitFor(
      async () => (await this.windowsOf()).find((w) => w.viewable && w.title === title),
      { what: `a shown window "${title}"` }
    );
    await x.requestClose(window.id);
  }

  // Resolves with { code, signal } when the process ends, or rejects after `timeout` ms.
  async waitForExit(timeout = 20000) {
    if (this.exit) return this.exit;
    return within(this.exited, timeout, 'the end of the application');
  }

  // Starts the program again in the same environment (a second launch), with
  // `env` changed (undefined removes a variable), and resolves with its pid,
  // exit status and output once it ends. Nothing drives the second launch:
  // it runs without a DevTools server, so it takes no port.
  async launchAgain(args = [], { timeout = 30000, env: changes = {} } = {}) {
    const env = { ...this.env, QTWEBENGINE_REMOTE_DEBUGGING: undefined, ...changes };
    for (const [key, value] of Object.entries(env)) if (value === undefined) delete env[key];
    const child = spawn(this.binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    const output = { stdout: '', stderr: '' };
    child.stdout.on('data', (chunk) => (output.stdout += chunk));
    child.stderr.on('data', (chunk) => (output.stderr += chunk));
    const windowsSeen = new Set();
    let watching = true;
    // Records any window the second process shows while it runs.
    const watcher = (async () => {
      while (watching) {
        try {
          for (const window of await this.windowsOf(child.pid)) if (window.viewable) windowsSeen.add(window.title);
        } catch {
          // the X connection is only an observer here
        }
        await sleep(20);
      }
    })();
    try {
      const [code, signal] = await within(once(child, 'exit'), timeout, 'the end of the second launch');
      return { pid: child.pid, code, signal, windows: [...windowsSeen], ...output };
    } catch (error) {
      await stopProcess(child, { group: true });
      throw error;
    } finally {
      watching = false;
      await watcher;
    }
  }

  // Starts the program in the app's environment; its output adds to app.output.
  // The program's own line tells where its DevTools server listens (see
  // debuggingPort); when it could not bind its port, the program is ended
  // and started again on another port.
  spawn() {
    this.startedAt = performance.now();
    const child = spawn(this.binary, this.args, { env: this.env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let settle;
    this.devTools = new Promise((resolve) => (settle = resolve));
    const port = debuggingPortOf(this.env);
    if (port === null) settle({ error: 'the program runs without a DevTools server' });
    let partial = '';
    child.stdout.on('data', (chunk) => this.stdout.push(chunk.toString()));
    child.stderr.on('data', (chunk) => {
      const text = chunk.toString();
      this.stderr.push(text);
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      for (const line of lines) {
        const listening = DEVTOOLS_LISTENING.exec(line);
        if (listening) settle(checkDevTools(port, Number(listening[2]), listening[1]));
        else if (DEVTOOLS_NOT_STARTED.test(line)) settle(this.#startOnAnotherPort(child, port));
      }
    });
    this.child = child;
    this.pid = child.pid;
    this.exit = null;
    this.exited = new Promise((resolve) => {
      const ended = (exit) => {
        if (child.replaced) return;
        this.exit = exit;
        settle({ error: `the application ended (${JSON.stringify(exit)})` });
        resolve(exit);
      };
      child.once('exit', (code, signal) => ended({ code, signal }));
      child.once('error', (error) => ended({ code: null, signal: null, error: error.message }));
    });
  }

  // The DevTools port was taken before the program bound it: this program is
  // ended, unseen by the test, and started again on a port chosen anew.
  async #startOnAnotherPort(child, port) {
    if (this.closed) return { error: 'the application was stopped' };
    this.portRetries = (this.portRetries ?? 0) + 1;
    if (this.portRetries > 3) return { error: `the DevTools server did not start, the last time on port ${port}` };
    child.replaced = true;
    this.stderr.push(`[e2e harness] DevTools port ${port} taken: the program starts again on another port\n`);
    await stopProcess(child, { group: true });
    const next = await freePort();
    if (this.closed) return { error: 'the application was stopped' };
    this.env = { ...this.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${next}` };
    this.spawn();
    return this.devTools;
  }

  // Starts the program again once it has ended, as the user's next launch:
  // the same home, folders, display and bus, without arguments, and a new
  // debugging port; the earlier DevTools sessions are closed.
  async startAgain() {
    if (!this.exit) throw new Error('the application is still running');
    // Whatever of the ended program's process group is left goes first.
    await stopProcess(this.child, { group: true });
    for (const session of this.sessions) session.close();
    this.sessions = [];
    this.env = { ...this.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${await freePort()}` };
    this.args = [];
    this.portRetries = 0;
    this.spawn();
  }

  // Ends the application (SIGTERM, then SIGKILL), its display, its bus, and
  // removes the temporary folders. Safe to call more than once.
  async stop() {
    if (this.closed) return;
    this.closed = true;
    for (const session of this.sessions) session.close();
    this.x11Connection?.close();
    await stopProcess(this.child, { group: true });
    await this.wm?.close();
    await stopProcess(this.bus?.child);
    await stopProcess(this.xvfb.child);
    if (!process.env.VORN_E2E_KEEP) await rm(this.root, { recursive: true, force: true });
  }
}

// Prepares the private home and starts the application.
//   settings:   text of desktop-settings.json to place first (or Buffer)
//   serverUrl:  text of server-url.txt to place first
//   files:      { 'relative/path/in/home': content } placed first
//   env:        extra environment (VORN_APP_URL, ...)
//   args:       command-line arguments
//   bus:        start a private session bus (default true)
//   windowManager: run the small recording window manager of window_manager.mjs (app.wm);
//               'openbox': run openbox, a window manager that frames windows (title bar, borders)
//   screen:     the test display's size, { width, height } (default 1600×1200)
//   trustCa:    a CA certificate file that the web views trust (NSS database of the test home)
//   chromiumFlags: web-engine switches added to the test environment's own
//   prepare:    async ({ home, configDir }) => {} run last before the start
//   binary:     the executable to start (default APP_BINARY), or ({ home }) => its path
export async function launchApp({
  settings, serverUrl, files = {}, env = {}, args = [], bus = true, windowManager = false, screen, trustCa,
  chromiumFlags = [], prepare, binary = APP_BINARY,
} = {}) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'vorn-e2e-'));
  await chmod(root, 0o700);
  const home = path.join(root, 'home');
  const runtime = path.join(root, 'runtime');
  const tmp = path.join(root, 'tmp');
  const bin = path.join(root, 'bin');
  const openerLog = path.join(root, 'xdg-open.jsonl');
  const configHome = path.join(home, '.config');
  const dataHome = path.join(home, '.local', 'share');
  for (const dir of [home, configHome, dataHome, runtime, tmp, bin]) await mkdir(dir, { recursive: true, mode: 0o700 });
  await chmod(runtime, 0o700);
  await writeFile(path.join(bin, 'xdg-open'), openerScript(openerLog), { mode: 0o755 });

  const configDir = path.join(configHome, APP_ID);
  if (settings !== undefined) {
    await mkdir(configDir, { recursive: true });
    await writeFile(path.join(configDir, 'desktop-settings.json'), settings);
  }
  if (serverUrl !== undefined) {
    await mkdir(configDir, { recursive: true });
    await writeFile(path.join(configDir, 'server-url.txt'), serverUrl);
  }
  for (const [relative, content] of Object.entries(files)) {
    const target = path.join(home, relative);
    await mkdir(path.dirname(target), { recursive: true });
    await writeFile(target, content);
  }

  if (trustCa) await trustInNss(home, trustCa);
  if (prepare) await prepare({ home, configDir });

  let xvfb;
  let sessionBus;
  let wm = null;
  try {
    xvfb = await startXvfb(screen);
    sessionBus = bus ? await startSessionBus(root) : null;
    if (windowManager === 'openbox') wm = await startOpenbox(xvfb.display, root);
    else if (windowManager) wm = await startWindowManager(xvfb.display);
  } catch (error) {
    await wm?.close();
    await stopProcess(sessionBus?.child);
    await stopProcess(xvfb?.child);
    await rm(root, { recursive: true, force: true });
    throw error;
  }
  const fullEnv = {
    PATH: `${bin}:${process.env.PATH}`,
    HOME: home,
    USER: process.env.USER ?? 'root',
    LANG: 'C.UTF-8',
    DISPLAY: `:${xvfb.display}`,
    XDG_CONFIG_HOME: configHome,
    XDG_DATA_HOME: dataHome,
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: runtime,
    TMPDIR: tmp,
    QT_QPA_PLATFORM: 'xcb',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${await freePort()}`,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: ['--disable-gpu', '--no-sandbox', ...chromiumFlags].join(' '),
    ...(sessionBus ? { DBUS_SESSION_BUS_ADDRESS: sessionBus.address } : {}),
    ...env,
  };
  for (const [key, value] of Object.entries(fullEnv)) if (value === undefined) delete fullEnv[key];

  const app = new App({
    root,
    home,
    env: fullEnv,
    binary: typeof binary === 'function' ? binary({ home }) : binary,
    args,
    display: xvfb.display,
    xvfb,
    bus: sessionBus,
    wm,
    openerLog,
    stdout: [],
    stderr: [],
    sessions: [],
  });
  app.spawn();
  return app;
}

// A file's bytes and modification time, to tell that nothing rewrote it.
export async function fileFingerprint(file) {
  const [bytes, info] = await Promise.all([readFile(file), stat(file)]);
  return { bytes, mtimeMs: info.mtimeMs, ino: info.ino };
}
