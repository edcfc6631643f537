// Start-up benchmark of the real application under Xvfb (not a test).
//
// For each run: the time from the start of the process to the local screen
// answering window.__VORN__.invoke('desktop_state', {}) (while that command
// is missing: to its document being loaded), and the peak memory of the
// application's processes (the binary and its QtWebEngineProcess children),
// sampled every 20 ms from the start until a few seconds after it is ready.
// Memory is given as the sum of resident sizes (RSS, shared pages counted in
// every process) and the sum of proportional sizes (PSS, shared pages split).
//
// Usage: node --experimental-websocket tests/bench/startup.mjs [--runs 7] [--settle 3000]
// The binary: VORN_APP_BINARY, else build/bin/vorn-agenda.
import { readFile, readdir } from 'node:fs/promises';
import { parseArgs } from 'node:util';
import { APP_BINARY, LOCAL_SCREEN_URL, PageSession, launchApp, sleep } from '../e2e/lib/harness.mjs';

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '7' },
    settle: { type: 'string', default: '3000' },
  },
});
const RUNS = Number(options.runs);
const SETTLE_MS = Number(options.settle);

// Every process below `root` (children, grandchildren...) and `root` itself.
async function processTree(root) {
  const parents = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      // The command name may hold spaces; the fields after its ")" are fixed.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // ended meanwhile
    }
  }
  const tree = new Set([root]);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.add(pid);
        grown = true;
      }
    }
  }
  return [...tree];
}

async function memoryKb(pid) {
  try {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    return { rss: field('Rss'), pss: field('Pss') };
  } catch {
    return { rss: 0, pss: 0 };
  }
}

function sampleMemory(rootPid) {
  const peak = { rss: 0, pss: 0, processes: 0 };
  let running = true;
  const done = (async () => {
    while (running) {
      const pids = await processTree(rootPid);
      const sizes = await Promise.all(pids.map(memoryKb));
      const rss = sizes.reduce((sum, size) => sum + size.rss, 0);
      const pss = sizes.reduce((sum, size) => sum + size.pss, 0);
      if (rss > peak.rss) peak.rss = rss;
      if (pss > peak.pss) peak.pss = pss;
      peak.processes = Math.max(peak.processes, sizes.filter((size) => size.rss > 0).length);
      await sleep(20);
    }
  })();
  return async () => {
    running = false;
    await done;
    return peak;
  };
}

// Waits until the local screen answers desktop_state, or has loaded when the
// command does not exist. Gives the milestone reached.
async function waitUntilReady(app) {
  const target = await app.waitForPage({ url: LOCAL_SCREEN_URL, timeout: 60000 });
  const session = await PageSession.connect(target.webSocketDebuggerUrl);
  try {
    for (;;) {
      const state = await session.evaluate(`(async () => {
        if (!window.__VORN__) return 'waiting';
        try {
          await window.__VORN__.invoke('desktop_state', {});
          return 'desktop_state';
        } catch (error) {
          if (String(error).includes('introuvable') && document.readyState === 'complete') return 'loaded';
          return 'waiting';
        }
      })()`);
      if (state !== 'waiting') return state;
      await sleep(10);
    }
  } finally {
    session.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mb = (kb) => (kb / 1024).toFixed(1);

console.log(`binary: ${APP_BINARY}`);
console.log(`runs: ${RUNS}, memory sampled until ${SETTLE_MS} ms after ready`);
const results = [];
for (let run = 1; run <= RUNS; run++) {
  const app = await launchApp();
  const stopSampling = sampleMemory(app.pid);
  try {
    const milestone = await waitUntilReady(app);
    const readyMs = performance.now() - app.startedAt;
    await sleep(SETTLE_MS);
    const peak = await stopSampling();
    results.push({ readyMs, ...peak, milestone });
    console.log(
      `run ${run}: ready (${milestone}) after ${readyMs.toFixed(0)} ms; peak RSS ${mb(peak.rss)} MiB, ` +
        `peak PSS ${mb(peak.pss)} MiB over ${peak.processes} processes`
    );
  } finally {
    await stopSampling();
    await app.stop();
  }
}
const times = results.map((r) => r.readyMs);
console.log(
  `\nready: median ${median(times).toFixed(0)} ms (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`
);
console.log(`peak RSS sum: median ${mb(median(results.map((r) => r.rss)))} MiB`);
console.log(`peak PSS sum: median ${mb(median(results.map((r) => r.pss)))} MiB`);
