// Memory of an update installation (a benchmark, not a test): the update
// build of the application installs a 400 MiB package, signed with Debian's
// minisign (prehashed), from a local HTTPS update server, and the program's
// peak resident memory above idle is reported.
//
// For each run: the application starts on the local server, its automatic
// check offers the package, and once it idles the peak of its resident set
// (VmHWM) is reset to the current size (`5` written to /proc/PID/clear_refs).
// Then "Mettre à jour" is pressed; the installation downloads, verifies and
// writes the package and, on Linux, ends with the refused installer start.
// Printed per run: idle RSS, peak RSS during the installation, the peak above
// idle, and the installation's duration; then the medians. Only the main
// process counts: the download runs there, not in the engine's helpers.
//
// After each run of the program, what a user would run instead, on the same
// package from the same server: Debian's curl downloads it into a file
// (trusting the test CA with --cacert), then Debian's minisign -V verifies
// it with the same public key. Both run under GNU time, whose %M (the
// child's ru_maxrss) gives each one's peak resident set. Printed per run and
// as medians: the wall time of curl + minisign, the larger of the two peaks,
// and the ratios program / alternative of time (the installation's duration)
// and of memory (the program's peak above idle).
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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => (bytes / MiB).toFixed(1);

async function main() {
  const workDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-update-bench-'));
  const ca = await createTestCa(path.join(workDir, 'ca'));
  const issued = await ca.issue('updates');
  const updates = await startUpdateServer({ cert: issued.certPem, key: issued.keyPem });
  const rows = [];
  const alternatives = [];
  try {
    const packageFile = path.join(workDir, 'setup.exe');
    await writePackage(packageFile);
    const key = keyPairIn(KEY_DIR);
    const signature = await sign(key, packageFile, 'version:1.2.0');
    const alternativeDir = await mkdtemp(path.join(workDir, 'curl-'));
    updates.publishFile('/setup.exe', packageFile, PACKAGE_BYTES);
    updates.answerCheck({
      status: 200,
      json: { version: '1.2.0', platforms: { 'windows-x86_64': { url: updates.url('/setup.exe'), signature } } },
    });
    console.log(`binary ${BINARY}\npackage ${mib(PACKAGE_BYTES)} MiB, prehashed signature\n`);
    console.log('run  idle RSS  peak RSS  above idle  install');

    for (let run = 1; run <= RUNS; run++) {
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
        const idle = await statusBytes(app.pid, 'VmRSS');
        await writeFile(`/proc/${app.pid}/clear_refs`, '5');
        const started = performance.now();
        await local.evaluate(`document.querySelector('#vorn-update-banner button:last-child').click()`);
        const outcome = await waitFor(async () => {
          const text = await bannerText(local);
          return text?.startsWith(FAILURE_START) ? text : undefined;
        }, { timeout: 600000, interval: 200, what: 'the end of the installation' });
        const seconds = (performance.now() - started) / 1000;
        const peak = await statusBytes(app.pid, 'VmHWM');
        if (!outcome.includes('starting an installer is not supported on this system')) {
          throw new Error(`the installation failed before its start: ${outcome}`);
        }
        rows.push({ idle, peak, above: peak - idle, seconds });
        console.log(
          `${String(run).padStart(3)}  ${mib(idle).padStart(8)}  ${mib(peak).padStart(8)}  ${mib(peak - idle).padStart(10)}` +
            `  ${seconds.toFixed(1).padStart(6)} s`
        );
      } finally {
        await app.stop();
      }
      alternatives.push(await curlAndMinisign({
        url: updates.url('/setup.exe'),
        caFile: ca.certFile,
        publicKey: key.publicFile,
        signatureFile: `${packageFile}.minisig`,
        dir: alternativeDir,
      }));
    }
    console.log(
      `\nmedian: idle ${mib(median(rows.map((r) => r.idle)))} MiB, peak ${mib(median(rows.map((r) => r.peak)))} MiB, ` +
        `above idle ${mib(median(rows.map((r) => r.above)))} MiB (goal: at most 64 MiB), ` +
        `install ${median(rows.map((r) => r.seconds)).toFixed(1)} s`
    );

    console.log('\ncurl --cacert, then minisign -V (peak RSS: GNU time %M, the larger of the two)');
    console.log('run    curl  minisign    total  curl peak  minisign peak  peak RSS  time ratio  memory ratio');
    alternatives.forEach((alt, i) => {
      console.log(
        `${String(i + 1).padStart(3)}  ${alt.curl.seconds.toFixed(1).padStart(4)} s  ${alt.minisign.seconds.toFixed(1).padStart(6)} s` +
          `  ${alt.seconds.toFixed(1).padStart(5)} s  ${mib(alt.curl.peak).padStart(9)}  ${mib(alt.minisign.peak).padStart(13)}` +
          `  ${mib(alt.peak).padStart(8)}  ${(rows[i].seconds / alt.seconds).toFixed(2).padStart(10)}` +
          `  ${(rows[i].above / alt.peak).toFixed(2).padStart(12)}`
      );
    });
    const altSeconds = median(alternatives.map((a) => a.seconds));
    const altPeak = median(alternatives.map((a) => a.peak));
    console.log(
      `\nmedian: curl + minisign ${altSeconds.toFixed(1)} s, peak RSS ${mib(altPeak)} MiB\n` +
        `program / curl + minisign: time ${(median(rows.map((r) => r.seconds)) / altSeconds).toFixed(2)} ` +
        `(install vs. curl + minisign), memory ${(median(rows.map((r) => r.above)) / altPeak).toFixed(2)} ` +
        `(peak above idle vs. peak RSS)`
    );
  } finally {
    await updates.close();
    await rm(workDir, { recursive: true, force: true });
  }
}

await main();
