// The harness itself: it drives the program it started, even when the
// program's DevTools port was taken; a hung test fails alone; and the
// processes a test file started end with the file, however it ends.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { LOCAL_SCREEN_URL, PageSession, REPO_ROOT, freePort, stopProcess, waitFor, within } from './lib/harness.mjs';
import { processStat } from './lib/processes.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const FIXTURES = path.join(HERE, 'fixtures');
const TEST_LIMIT = path.join(HERE, 'lib/test_limit.mjs');
const REAPER = process.env.VORN_E2E_REAPER || path.join(REPO_ROOT, 'build/bin/vorn-e2e-reaper');
const CTEST = path.join(path.dirname(process.env.VORN_CMAKE || '/usr/bin/cmake'), 'ctest');

// The id of the browser process behind the DevTools server on `port`.
async function browserPid(port) {
  const response = await fetch(`http://127.0.0.1:${port}/json/version`, { signal: AbortSignal.timeout(20000) });
  const browser = await PageSession.connect((await response.json()).webSocketDebuggerUrl);
  try {
    const { processInfo } = await browser.send('SystemInfo.getProcessInfo');
    return processInfo.find((info) => info.type === 'browser')?.id;
  } finally {
    browser.close();
  }
}

test('a DevTools port taken before the program starts: the harness drives its own program, never the holder', async (t) => {
  // Another server holds the port the program is told to use.
  const asked = [];
  const holder = http.createServer((request, response) => {
    asked.push(request.url);
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end('[]');
  });
  const taken = await freePort();
  holder.listen(taken, '127.0.0.1');
  await once(holder, 'listening');
  t.after(() => {
    holder.closeAllConnections();
    holder.close();
  });
  const env = { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${taken}` };
  await withLocalScreen(t, { env }, async (app, local) => {
    assert.match(app.output.stderr, /Cannot start http server for devtools/, 'the program found its port taken');
    const port = await app.debuggingPort();
    assert.notEqual(port, taken);
    assert.equal(await browserPid(port), app.pid, 'the browser behind DevTools is the program the harness started');
    assert.equal(await local.evaluate('location.href'), LOCAL_SCREEN_URL);
    assert.deepEqual(asked, [], 'the holder of the taken port was asked');
  });
});

// A folder removed when the test ends.
async function tempDir(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'vorn-e2e-harness-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  return dir;
}

// This process's environment for a command that runs a test file of its own:
// without the marker that would make node:test report to this run.
function ownEnv(extra) {
  const env = { ...process.env, ...extra };
  delete env.NODE_TEST_CONTEXT;
  return env;
}

// Starts `command` in a process group of its own, ended with the test.
function start(t, [file, ...args], { env = {}, cwd } = {}) {
  const child = spawn(file, args, { env: ownEnv(env), cwd, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const output = { stdout: '', stderr: '' };
  child.stdout.on('data', (chunk) => (output.stdout += chunk));
  child.stderr.on('data', (chunk) => (output.stderr += chunk));
  const exited = once(child, 'exit');
  t.after(() => stopProcess(child, { group: true }));
  return { child, output, ended: async (ms, what) => ({ code: (await within(exited, ms, what))[0], ...output }) };
}

test('a hung test fails alone at its own limit; its clean-up runs and the file’s next test runs', async (t) => {
  const log = path.join(await tempDir(t), 'log');
  const file = path.join(FIXTURES, 'hung_test.mjs');
  const run = start(t, [process.execPath, `--import=${TEST_LIMIT}`, '--test', '--test-force-exit', '--test-reporter=tap', file], {
    env: { VORN_E2E_TEST_TIMEOUT_MS: '1000', VORN_FIXTURE_LOG: log },
  });
  const { code, stdout, stderr } = await run.ended(60000, 'the end of the file with a hung test');
  assert.equal(code, 1, stdout + stderr);
  assert.match(stdout, /^not ok 1 - hangs$[^]*?error: 'test timed out after 1000ms'/m);
  assert.match(stdout, /^ok 2 - runs after the hung test$/m);
  assert.deepEqual((await readFile(log, 'utf8')).split('\n').filter(Boolean), [
    'hung test started',
    'clean-up of the hung test',
    'next test ran',
  ]);
});

// The start time of a running process (a pid alone may be given again), or
// null once it has ended (a zombie has ended).
async function runningSince(pid) {
  const fields = await processStat(pid);
  return fields === null || fields[0] === 'Z' ? null : fields[19];
}

// Waits for the fixture's line of process ids and notes when each started;
// whatever of them is still running when the test ends is killed.
async function processesOf(t, log) {
  const line = await waitFor(async () => (await readFile(log, 'utf8').catch(() => '')).split('\n')[0] || undefined, {
    what: 'the test file’s process ids',
  });
  const { file, pids } = JSON.parse(line);
  const started = {};
  for (const [name, pid] of Object.entries(pids)) started[name] = { pid, since: await runningSince(pid) };
  t.after(async () => {
    for (const { pid, since } of Object.values(started)) {
      if (since !== null && (await runningSince(pid)) === since) process.kill(pid, 'SIGKILL');
    }
  });
  return { file, started };
}

async function assertAllEnded(started) {
  for (const [name, { since }] of Object.entries(started)) assert.notEqual(since, null, `${name} was not running`);
  const left = async () => {
    const running = [];
    for (const [name, { pid, since }] of Object.entries(started)) if ((await runningSince(pid)) === since) running.push(name);
    return running;
  };
  try {
    await waitFor(async () => (await left()).length === 0, { timeout: 10000, what: 'the end of the processes' });
  } catch {
    assert.deepEqual(await left(), [], 'processes left running');
  }
}

const fixture = path.join(FIXTURES, 'leaves_processes.mjs');

test('a test file killed: the processes it started end with it', async (t) => {
  const log = path.join(await tempDir(t), 'log');
  const run = start(t, [REAPER, process.execPath, '--test', fixture], { env: { VORN_FIXTURE_LOG: log } });
  const { file, started } = await processesOf(t, log);
  process.kill(file, 'SIGKILL');
  const { code, stderr } = await run.ended(30000, 'the end of the killed test file');
  assert.notEqual(code, 0);
  await assertAllEnded(started);
  assert.match(stderr, /ending process \d+, left running by the test file/);
});

test('a test file cut off by CTest’s timeout: the processes it started end with it', async (t) => {
  const dir = await tempDir(t);
  const log = path.join(dir, 'log');
  const command = [REAPER, process.execPath, '--test', fixture].map((word) => JSON.stringify(word)).join(' ');
  await writeFile(path.join(dir, 'CTestTestfile.cmake'), [
    `add_test(cut ${command})`,
    `set_tests_properties(cut PROPERTIES TIMEOUT 6 ENVIRONMENT ${JSON.stringify(`VORN_FIXTURE_LOG=${log}`)})`,
    '',
  ].join('\n'));
  const run = start(t, [CTEST, '--output-on-failure'], { cwd: dir });
  const { started } = await processesOf(t, log);
  const { code, stdout } = await run.ended(60000, 'the end of ctest');
  assert.notEqual(code, 0);
  assert.match(stdout, /\*\*\*Timeout/);
  await assertAllEnded(started);
});
