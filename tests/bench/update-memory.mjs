// Memory of an update installation (a benchmark, not a test): the update
// build of the application installs a 400 MiB package from a local HTTPS
// update server, signed with Debian's minisign both ways: prehashed ("ED",
// the signature covers the package's BLAKE2b digest) and legacy ("Ed", the
// package itself). Reported: the program's private anonymous memory above
// idle, the memory of its own that the package costs.
//
// For each run and each signature: the application starts on the local
// server, its automatic check offers the package, and once it idles its
// anonymous resident memory (RssAnon of /proc/PID/status) is read, and the
// peak of its resident set (VmHWM) reset to the current size (`5` written
// to /proc/PID/clear_refs). Then "Mettre à jour" is pressed; the
// installation downloads, verifies and writes the package and, on Linux,
// ends with the refused installer start. While it runs, RssAnon is read
// every 10 ms. Printed per run: idle and peak anonymous memory, the peak
// above idle, the peak of the whole resident set above idle (it also counts
// the pages of the package file that a read-only mapping shows, which
// belong to the system's file cache, not to the program), and the
// installation's duration. Only the main process counts: the download runs
// there, not in the engine's helpers.
//
// After each run of the program, with the same signature, what a user would
// run instead, on the same package from the same server: Debian's curl
// downloads it into a file (trusting the test CA with --cacert), then
// Debian's minisign -V verifies it with the same public key. Both run under
// GNU time, whose %M (the child's ru_maxrss) gives each one's peak resident
// set. Printed per run and as medians per signature: the wall time of
// curl + minisign, the larger of the two peaks, and the ratios program /
// alternative of time (the installation's duration) and of memory (the
// program's anonymous peak above idle against that larger peak). The two
// signatures take turns in first place from one run to the next.
//
// Usage: node --experimental-websocket tests/bench/update-memory.mjs [--runs 3] [--mib 400]
// The binary: VORN_UPDATE_APP_BINARY, else build/bin/vorn-agenda-update-e2e,
// with the key pair it was built for in VORN_UPDATE_KEY_DIR, else
// build/e2e-update-key.
import { execFile } from 'node:child_process';
import { createWriteStream } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { once } from 'node:events';
import os from 'node:os';
import path from 'node:path';
import { parseArgs, promisify } from 'node:util';
import { REPO_ROOT, launchApp, sleep, waitFor } from '../e2e/lib/harness.mjs';
import { keyPairIn, sign } from '../e2e/lib/minisign.mjs';
import { settingsFile } from '../e2e/lib/settings_file.mjs';
import { createTestCa } from '../e2e/lib/test_ca.mjs';
import { startUpdateServer } from '../e2e/lib/update_server.mjs';
import { connectLocalScreen } from '../e2e/lib/with_app.mjs';

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '3' },
    mib: { type: 'string', default: '400' },
  },
});
const RUNS = Number(options.runs);
const PACKAGE_BYTES = Number(options.mib) * 1024 * 1024;
const BINARY = process.env.VORN_UPDATE_APP_BINARY || path.join(REPO_ROOT, 'build/bin/vorn-agenda-update-e2e');
const KEY_DIR = process.env.VORN_UPDATE_KEY_DIR || path.join(REPO_ROOT, 'build/e2e-update-key');
const IDLE_SETTLE_MS = 3000;
const FAILURE_START = "La mise à jour n'a pas pu être installée : ";
const MiB = 1024 * 1024;
const run = promisify(execFile);

// A field of /proc/PID/status in bytes (the kernel writes kB).
async function statusBytes(pid, field) {
  const text = await readFile(`/proc/${pid}/status`, 'utf8');
  const match = text.match(new RegExp(`^${field}:\\s+(\\d+) kB$`, 'm'));
  if (!match) throw new Error(`no ${field} for process ${pid}`);
  return Number(match[1]) * 1024;
}

async function writePackage(file) {
  const out = createWriteStream(file);
  const first = Buffer.alloc(MiB, 0x90);
  first.write('MZ', 0, 'latin1');
  const rest = Buffer.alloc(MiB, 0x90);
  for (let written = 0; written < PACKAGE_BYTES; written += MiB) {
    const chunk = written === 0 ? first : rest;
    const piece = written + MiB <= PACKAGE_BYTES ? chunk : chunk.subarray(0, PACKAGE_BYTES - written);
    if (!out.write(piece)) await once(out, 'drain');
  }
  out.end();
  await once(out, 'finish');
}

function bannerText(page) {
  return page.evaluate(`document.getElementById('vorn-update-banner')?.children[1]?.textContent ?? null`);
}

// Reads a field of the process's status every 10 ms until stopped: its peak.
function samplePeak(pid, field) {
  let peak = 0;
  let running = true;
  const sampling = (async () => {
    while (running) {
      peak = Math.max(peak, await statusBytes(pid, field));
      await sleep(10);
    }
  })();
  return {
    async stop() {
      running = false;
      await sampling;
      return peak;
    },
  };
}

// Runs a command under GNU time: its wall time (s) and peak resident set (bytes).
async function underTime(command, args, reportFile) {
  const started = performance.now();
  try {
    await run('/usr/bin/time', ['-f', '%M', '-o', reportFile, command, ...args]);
  } catch (error) {
    throw new Error(`${command} failed: ${error.stderr || error.message}`);
  }
  const seconds = (performance.now() - started) / 1000;
  return { seconds, peak: Number((await readFile(reportFile, 'utf8')).trim()) * 1024 };
}

// What a user would run instead: curl downloads the package into a file, minisign verifies it.
async function curlAndMinisign({ url, caFile, publicKey, signatureFile, dir }) {
  const file = path.join(dir, 'setup.exe');
  const report = path.join(dir, 'time.txt');
  const curl = await underTime('curl', ['--silent', '--show-error', '--fail', '--cacert', caFile, '--output', file, url], report);
  const minisign = await underTime('minisign', ['-V', '-q', '-p', publicKey, '-m', file, '-x', signatureFile], report);
  await rm(file);
  return { curl, minisign, seconds: curl.seconds + minisign.seconds, peak: Math.max(curl.peak, minisign.peak) };
}

// One installation through the program: its memory and duration.
async function installThroughProgram({ updates, ca }) {
  const settings = settingsFile({ servers: [{ url: `${updates.origin}/`, label: '127.0.0.1' }] });
  const app = await launchApp({ binary: BINARY, settings, env: { SSL_CERT_FILE: ca.certFile } });
  try {
    const local = await connectLocalScreen(app);
    // The automatic check runs 8 s after setup.
    await waitFor(async () => (await bannerText(local))?.startsWith('Version 1.2.0 disponible'), {
      timeout: 60000,
      what: 'the offered update',
    });
    await sleep(IDLE_SETTLE_MS);
    const idleAnon = await statusBytes(app.pid, 'RssAnon');
    const idleRss = await statusBytes(app.pid, 'VmRSS');
    await writeFile(`/proc/${app.pid}/clear_refs`, '5');
    const anon = samplePeak(app.pid, 'RssAnon');
    const started = performance.now();
    await local.evaluate(`document.querySelector('#vorn-update-banner button:last-child').click()`);
    const outcome = await waitFor(async () => {
      const text = await bannerText(local);
      return text?.startsWith(FAILURE_START) ? text : undefined;
    }, { timeout: 600000, interval: 50, what: 'the end of the installation' });
    const seconds = (performance.now() - started) / 1000;
    const peakAnon = await anon.stop();
    const peakRss = await statusBytes(app.pid, 'VmHWM');
    if (!outcome.includes('starting an installer is not supported on this system')) {
      throw new Error(`the installation failed before its start: ${outcome}`);
    }
    return { idleAnon, peakAnon, anonAbove: peakAnon - idleAnon, rssAbove: peakRss - idleRss, seconds };
  } finally {
    await app.stop();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => (bytes / MiB).toFixed(1);

const SIGNATURES = [
  { kind: 'ED', legacy: false, label: 'prehashed' },
  { kind: 'Ed', legacy: true, label: 'legacy' },
];

function printRow(run, signature, row, alt) {
  console.log(
    `${String(run).padStart(3)}  ${signature.kind}  ${mib(row.idleAnon).padStart(9)}  ${mib(row.peakAnon).padStart(9)}` +
      `  ${mib(row.anonAbove).padStart(10)}  ${mib(row.rssAbove).padStart(9)}  ${row.seconds.toFixed(1).padStart(6)} s` +
      `  ${alt.seconds.toFixed(1).padStart(6)} s  ${mib(alt.curl.peak).padStart(9)}  ${mib(alt.minisign.peak).padStart(13)}` +
      `  ${(row.seconds / alt.seconds).toFixed(2).padStart(10)}  ${(row.anonAbove / alt.peak).toFixed(2).padStart(12)}`
  );
}

async function main() {
  const workDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-update-bench-'));
  const ca = await createTestCa(path.join(workDir, 'ca'));
  const issued = await ca.issue('updates');
  const updates = await startUpdateServer({ cert: issued.certPem, key: issued.keyPem });
  const results = new Map(SIGNATURES.map((signature) => [signature.kind, []]));
  try {
    const packageFile = path.join(workDir, 'setup.exe');
    await writePackage(packageFile);
    const key = keyPairIn(KEY_DIR);
    for (const signature of SIGNATURES) {
      signature.file = path.join(workDir, `setup.exe.${signature.label}.minisig`);
      signature.base64 = await sign(key, packageFile, 'version:1.2.0', {
        legacy: signature.legacy,
        signatureFile: signature.file,
      });
    }
    const alternativeDir = await mkdtemp(path.join(workDir, 'curl-'));
    updates.publishFile('/setup.exe', packageFile, PACKAGE_BYTES);
    console.log(`binary ${BINARY}\npackage ${mib(PACKAGE_BYTES)} MiB; ED: prehashed signature, Ed: legacy signature`);
    console.log('program: anonymous memory (RssAnon) idle, peak and above idle, resident set (VmHWM) above idle, install');
    console.log('curl --cacert, then minisign -V: total time, each one\'s peak resident set (GNU time %M)');
    console.log('ratios program / curl + minisign: time, memory (anonymous above idle / larger peak)\n');
    console.log(
      'run  sig  idle anon  peak anon  anon above  RSS above  install    total  curl peak  minisign peak  time ratio  memory ratio'
    );

    for (let run = 1; run <= RUNS; run++) {
      const order = run % 2 === 1 ? SIGNATURES : [...SIGNATURES].reverse();
      for (const signature of order) {
        updates.answerCheck({
          status: 200,
          json: {
            version: '1.2.0',
            platforms: { 'windows-x86_64': { url: updates.url('/setup.exe'), signature: signature.base64 } },
          },
        });
        const row = await installThroughProgram({ updates, ca });
        const alt = await curlAndMinisign({
          url: updates.url('/setup.exe'),
          caFile: ca.certFile,
          publicKey: key.publicFile,
          signatureFile: signature.file,
          dir: alternativeDir,
        });
        results.get(signature.kind).push({ row, alt });
        printRow(run, signature, row, alt);
      }
    }

    console.log('\nmedians');
    for (const signature of SIGNATURES) {
      const measured = results.get(signature.kind);
      const rows = measured.map((m) => m.row);
      const alts = measured.map((m) => m.alt);
      const anonAbove = median(rows.map((r) => r.anonAbove));
      const seconds = median(rows.map((r) => r.seconds));
      const altSeconds = median(alts.map((a) => a.seconds));
      const altPeak = median(alts.map((a) => a.peak));
      console.log(
        `${signature.kind} (${signature.label}): program anonymous above idle ${mib(anonAbove)} MiB (goal: at most 64 MiB), ` +
          `resident set above idle ${mib(median(rows.map((r) => r.rssAbove)))} MiB, install ${seconds.toFixed(1)} s; ` +
          `curl + minisign ${altSeconds.toFixed(1)} s, peak ${mib(altPeak)} MiB ` +
          `(minisign ${mib(median(alts.map((a) => a.minisign.peak)))} MiB); ` +
          `program / curl + minisign: time ${(seconds / altSeconds).toFixed(2)}, memory ${(anonAbove / altPeak).toFixed(2)}`
      );
    }
  } finally {
    await updates.close();
    await rm(workDir, { recursive: true, force: true });
  }
}

await main();
