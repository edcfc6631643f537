// Start-up benchmark, side by side (not a test): this application against
// what a user would run instead, the browser's own app window
// (`chromium --app=URL` with a profile of its own) showing the same page, the
// local screen's files, served over a loopback HTTP server.
//
// The two are started in turn, the order swapped every run, each under a
// fresh Xvfb display, session bus, home and profile, with the same engine
// flags. Ours has one server saved (on a closed loopback port), so that its
// local screen shows its home view. For each start:
//   ready     exec → the page's document complete, both found the same way:
//             polling the DevTools endpoint for the page, then its
//             document.readyState
//   view      exec → the first frame that shows the page's view: ours the
//             home view, drawn once the shell has answered the page's
//             calls; the browser's the view the page shows outside the
//             application. The frame's time is the start time of the view
//             panel's appear animation, which the engine sets when it
//             commits the first frame holding the panel, read over DevTools
//             and put on the benchmark's clock
//   own       the document parsed (DOMContentLoaded: the page's script has
//             run and sent its calls) → that frame, both on the page's own
//             clock: what the page's view costs after its document
//   USS, PSS  private and proportional memory summed over every process of
//             the program (descendants and its session), 3 s after ready
//   processes how many processes that is
//   second    a second launch with the same command → its exit
//   SIGTERM   SIGTERM to the program → every one of its processes gone
//
// Usage: node --experimental-websocket tests/bench/startup.mjs [--runs 11] [--settle 3000]
// The binary: VORN_APP_BINARY, else build/bin/vorn-agenda; the browser:
// CHROMIUM_BINARY, else /usr/bin/chromium.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createReadStream } from 'node:fs';
import { chmod, mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import {
  APP_BINARY, APP_ID, LOCAL_SCREEN_URL, PageSession, REPO_ROOT, freePort, sleep, startSessionBus, startXvfb, stopProcess,
} from '../e2e/lib/harness.mjs';
import { descendants, ended, processStat, processTable } from '../e2e/lib/processes.mjs';
import { settingsFile } from '../e2e/lib/settings_file.mjs';

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '11' },
    settle: { type: 'string', default: '3000' },
  },
});
const RUNS = Number(options.runs);
const SETTLE_MS = Number(options.settle);
const CHROMIUM_BINARY = process.env.CHROMIUM_BINARY || '/usr/bin/chromium';
const POLL_MS = 10;
const LAUNCH_TIMEOUT_MS = 60000;

// The engine flags both run with: software rendering, as on this machine;
// as root the engine's sandbox cannot start, so both run without it.
const ENGINE_FLAGS = ['--disable-gpu', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

// The local screen's files (src/) on 127.0.0.1.
async function serveLocalScreen() {
  const root = path.join(REPO_ROOT, 'src');
  const server = http.createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, pathname === '/' ? 'index.html' : pathname);
    const type = CONTENT_TYPES[path.extname(file)];
    if (!file.startsWith(root + path.sep) || !type || !(await stat(file).catch(() => null))?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    createReadStream(file).pipe(response);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return { url: `http://127.0.0.1:${server.address().port}/index.html`, close: () => server.close() };
}

// A fresh home, runtime folder, display and session bus.
async function freshSession() {
  const root = await mkdtemp(path.join(os.tmpdir(), 'vorn-bench-'));
  await chmod(root, 0o700);
  const home = path.join(root, 'home');
  const dirs = {
    home,
    runtime: path.join(root, 'runtime'),
    tmp: path.join(root, 'tmp'),
    config: path.join(home, '.config'),
    data: path.join(home, '.local', 'share'),
    cache: path.join(home, '.cache'),
  };
  for (const dir of Object.values(dirs)) await mkdir(dir, { recursive: true, mode: 0o700 });
  const xvfb = await startXvfb();
  const bus = await startSessionBus(root).catch(async (error) => {
    await stopProcess(xvfb.child);
    throw error;
  });
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    USER: process.env.USER ?? 'root',
    LANG: 'C.UTF-8',
    DISPLAY: `:${xvfb.display}`,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    TMPDIR: dirs.tmp,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
  };
  return {
    env,
    home,
    async close() {
      await stopProcess(bus.child);
      await stopProcess(xvfb.child);
      await rm(root, { recursive: true, force: true });
    },
  };
}

// What each contender runs, given its session and a free debugging port.
function contenders(screenUrl) {
  return [
    {
      name: 'ours',
      readyUrl: LOCAL_SCREEN_URL,
      view: 'home',
      // One saved server, nothing listening on its port, the automatic opening off.
      async prepare(session) {
        const dir = path.join(session.env.XDG_CONFIG_HOME, APP_ID);
        await mkdir(dir, { recursive: true });
        const url = `https://127.0.0.1:${await freePort()}/`;
        await writeFile(path.join(dir, 'desktop-settings.json'), settingsFile({ servers: [{ url, label: 'Greffe' }] }));
      },
      command: (session, port) => ({
        file: APP_BINARY,
        args: [],
        env: {
          ...session.env,
          QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
          QTWEBENGINE_CHROMIUM_FLAGS: ENGINE_FLAGS.join(' '),
          ...(process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
        },
      }),
    },
    {
      name: 'chromium --app',
      readyUrl: screenUrl,
      view: 'first',
      prepare: async () => {},
      command: (session, port) => ({
        file: CHROMIUM_BINARY,
        args: [
          `--app=${screenUrl}`,
          `--user-data-dir=${path.join(session.home, 'profile')}`,
          `--remote-debugging-port=${port}`,
          '--no-first-run',
          ...ENGINE_FLAGS,
        ],
        env: session.env,
      }),
    },
  ];
}

// ---- Processes and memory ----

// The live processes of a program started as a session leader: its
// descendants, and whatever else runs in its session (helpers that detach
// from their parent).
async function familyOf(leader) {
  const table = await processTable();
  const inSession = [...table].filter(([pid, info]) => pid === leader || info.session === leader).map(([pid]) => pid);
  return descendants(table, inSession);
}

async function alive(pid) {
  const fields = await processStat(pid);
  return fields !== null && !ended(fields[0]);
}

// Unique (private) and proportional set sizes, in kB.
async function memoryKb(pid) {
  try {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    return { uss: field('Private_Clean') + field('Private_Dirty'), dirty: field('Private_Dirty'), pss: field('Pss') };
  } catch {
    return { uss: 0, dirty: 0, pss: 0 };
  }
}

// ---- Readiness over DevTools ----

async function pageTargets(port) {
  try {
    const response = await fetch(`http://127.0.0.1:${port}/json/list`);
    return (await response.json()).filter((target) => target.type === 'page');
  } catch {
    return [];
  }
}

// What the page shows, in its own clock: whether its document is complete,
// when it was parsed (DOMContentLoaded: the page's script, at the end of the
// body, has run), the view, and its panel's appear animation: absent before
// the view shows and again once it has run (250 ms), its start time null
// until the engine has committed a frame holding the panel. (getAnimations()
// brings the style up to date first, so a panel just shown already has its
// animation.)
const PAGE_PROGRESS = `(() => {
  const panel = document.querySelector('[data-panel="' + document.body?.dataset.view + '"]');
  const appear = panel?.getAnimations().find((animation) => animation.animationName === 'vd-appear');
  return {
    href: location.href,
    complete: document.readyState === 'complete',
    parsed: performance.getEntriesByType('navigation')[0]?.domContentLoadedEventStart || null,
    view: document.body?.dataset.view ?? null,
    animated: appear !== undefined,
    painted: appear?.startTime ?? null,
  };
})()`;

// The benchmark's clock (performance.now()) minus the page's, from the
// shortest of five round trips.
async function clockOffset(session) {
  let best = null;
  for (let i = 0; i < 5; i += 1) {
    const sent = performance.now();
    const pageNow = await session.evaluate('performance.now()');
    const back = performance.now();
    if (!best || back - sent < best.trip) best = { trip: back - sent, offset: (sent + back) / 2 - pageNow };
  }
  return best.offset;
}

// Polls the page `url` until its document is complete and its view `view`
// has been painted; answers both moments on the benchmark's clock, and the
// time from the parsed document to the painted view on the page's.
async function waitUntilShown(port, url, view, exited) {
  const deadline = performance.now() + LAUNCH_TIMEOUT_MS;
  let session = null;
  let ready = null;
  let painted = null;
  let parsed = null;
  try {
    while (performance.now() < deadline) {
      if (exited()) throw new Error('ended before its page was ready');
      if (!session) {
        const target = (await pageTargets(port)).find((page) => page.url === url);
        if (target) session = await PageSession.connect(target.webSocketDebuggerUrl).catch(() => null);
      }
      if (session) {
        const progress = await session.evaluate(PAGE_PROGRESS).catch(() => null);
        if (progress?.href === url) {
          if (ready === null && progress.complete) ready = performance.now();
          if (parsed === null) parsed = progress.parsed;
          if (painted === null && progress.view === view) {
            if (!progress.animated) throw new Error(`the first frame of the ${view} view went by unseen`);
            painted = progress.painted;
          }
          if (progress.view !== null && progress.view !== 'loading' && progress.view !== view) {
            throw new Error(`the page shows the view "${progress.view}", not "${view}"`);
          }
        }
        if (ready !== null && painted !== null && parsed !== null) {
          return { ready, painted: painted + (await clockOffset(session)), parsedToPainted: painted - parsed };
        }
      }
      await sleep(POLL_MS);
    }
    throw new Error(`page ${url} not ${ready === null ? 'ready' : `showing its ${view} view`} within ${LAUNCH_TIMEOUT_MS} ms`);
  } finally {
    session?.close();
  }
}

// ---- One start ----

function launch({ file, args, env }) {
  const child = spawn(file, args, { env, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr = (stderr + chunk).slice(-4000)));
  const exit = once(child, 'exit').then(([code, signal]) => ({ code, signal }));
  child.once('error', () => {});
  return { child, exit, stderr: () => stderr };
}

async function measure(contender) {
  const session = await freshSession();
  await contender.prepare(session);
  const port = await freePort();
  const command = contender.command(session, port);
  const started = performance.now();
  const first = launch(command);
  let ended = false;
  first.exit.then(() => (ended = true));
  try {
    const shown = await waitUntilShown(port, contender.readyUrl, contender.view, () => ended).catch((error) => {
      throw new Error(`${contender.name}: ${error.message}\n${first.stderr()}`);
    });
    const readyMs = shown.ready - started;
    const viewMs = shown.painted - started;
    const ownMs = shown.parsedToPainted;

    await sleep(SETTLE_MS);
    const family = await familyOf(first.child.pid);
    const sizes = await Promise.all(family.map(memoryKb));
    const ussKb = sizes.reduce((sum, size) => sum + size.uss, 0);
    const pssKb = sizes.reduce((sum, size) => sum + size.pss, 0);
    const dirtyKb = sizes.reduce((sum, size) => sum + size.dirty, 0);

    const secondStarted = performance.now();
    const second = launch(command);
    const secondExit = await Promise.race([second.exit, sleep(LAUNCH_TIMEOUT_MS).then(() => null)]);
    const secondMs = performance.now() - secondStarted;
    if (!secondExit || secondExit.code !== 0) {
      await stopProcess(second.child, { group: true });
      throw new Error(`${contender.name}: the second launch failed (${JSON.stringify(secondExit)})\n${second.stderr()}`);
    }
    // What the second launch asked of the running program settles first.
    await sleep(1000);

    const before = await familyOf(first.child.pid);
    const termStarted = performance.now();
    process.kill(first.child.pid, 'SIGTERM');
    for (;;) {
      const remaining = (await Promise.all(before.map(alive))).some(Boolean);
      if (!remaining) break;
      if (performance.now() - termStarted > LAUNCH_TIMEOUT_MS) throw new Error(`${contender.name}: SIGTERM left processes`);
      await sleep(2);
    }
    const termMs = performance.now() - termStarted;
    return { readyMs, viewMs, ownMs, ussKb, dirtyKb, pssKb, processes: family.length, secondMs, termMs };
  } finally {
    await stopProcess(first.child, { group: true, grace: 1000 });
    await session.close();
  }
}

// ---- Figures ----

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const MEASURES = [
  { key: 'readyMs', label: 'exec → page ready', unit: 'ms', show: (v) => v.toFixed(0) },
  { key: 'viewMs', label: 'exec → view painted (ours: home)', unit: 'ms', show: (v) => v.toFixed(0) },
  { key: 'ownMs', label: 'document parsed → view painted', unit: 'ms', show: (v) => v.toFixed(0) },
  { key: 'ussKb', label: `USS, ${SETTLE_MS / 1000} s after ready`, unit: 'MiB', show: (v) => (v / 1024).toFixed(1) },
  { key: 'dirtyKb', label: `private dirty, same moment`, unit: 'MiB', show: (v) => (v / 1024).toFixed(1) },
  { key: 'pssKb', label: `PSS, ${SETTLE_MS / 1000} s after ready`, unit: 'MiB', show: (v) => (v / 1024).toFixed(1) },
  { key: 'processes', label: 'processes', unit: '', show: (v) => String(v) },
  { key: 'secondMs', label: 'second launch → exit', unit: 'ms', show: (v) => v.toFixed(0) },
  { key: 'termMs', label: 'SIGTERM → all gone', unit: 'ms', show: (v) => v.toFixed(0) },
];

function describe(result) {
  return MEASURES.map((m) => `${m.key.replace(/(Ms|Kb)$/, '')} ${m.show(result[m.key])}${m.unit && ' ' + m.unit}`).join(', ');
}

const screen = await serveLocalScreen();
const runners = contenders(screen.url);
const results = new Map(runners.map((contender) => [contender.name, []]));
console.log(`ours: ${APP_BINARY}`);
console.log(`chromium: ${CHROMIUM_BINARY} --app=${screen.url}`);
console.log(`engine flags: ${ENGINE_FLAGS.join(' ')}; ${RUNS} runs each, interleaved\n`);
try {
  for (let run = 1; run <= RUNS; run++) {
    const order = run % 2 ? runners : [...runners].reverse();
    for (const contender of order) {
      const result = await measure(contender);
      results.get(contender.name).push(result);
      console.log(`run ${run} ${contender.name}: ${describe(result)}`);
    }
  }
} finally {
  screen.close();
}

const [ours, theirs] = runners.map((contender) => results.get(contender.name));
const cell = (m, list) => {
  const values = list.map((r) => r[m.key]);
  return `${m.show(median(values))} (${m.show(Math.min(...values))}–${m.show(Math.max(...values))})`;
};
console.log(`\nmedians (ranges), ${RUNS} runs each\n`);
console.log(`| measure | unit | ours | chromium --app | ratio |`);
console.log(`|---|---|---|---|---|`);
for (const m of MEASURES) {
  const ratio = median(ours.map((r) => r[m.key])) / median(theirs.map((r) => r[m.key]));
  console.log(`| ${m.label} | ${m.unit} | ${cell(m, ours)} | ${cell(m, theirs)} | ${ratio.toFixed(2)} |`);
}
