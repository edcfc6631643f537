// Start-up of the real application: the settings it makes live without
// writing anything, the link scheme registration (its entry and icon as the
// desktop's own tools read them, beside an installed launcher), the single
// instance, and the end of the program when its only window closes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, readdir, realpath, utimes } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { gioAppInfo, installBuild } from './lib/desktop_tools.mjs';
import { APP_BINARY, LOCAL_SCREEN_URL, REPO_ROOT, fileFingerprint, freePort, launchApp } from './lib/harness.mjs';
import { waitForStartUp } from './lib/local_screen.mjs';
import { startLocalScreen } from './lib/with_app.mjs';

const run = promisify(execFile);

async function start(t, options) {
  const { app, local } = await startLocalScreen(t, options);
  return { app, page: local };
}

// Closes "settings" as the user would and waits for the program to end.
async function closeAndWait(app) {
  await app.closeWindow('VORN Agenda');
  return app.waitForExit(30000);
}

async function desktopState(page) {
  const reply = await page.invoke('desktop_state');
  assert.equal(reply.ok, true, reply.error);
  return reply.value;
}

async function entries(dir) {
  try {
    return await readdir(dir);
  } catch (error) {
    if (error.code === 'ENOENT') return [];
    throw error;
  }
}

test('a first run starts with no server and writes no file', async (t) => {
  const { app, page } = await start(t);
  const state = await desktopState(page);
  assert.deepEqual(
    { active: state.active, auto_open: state.auto_open, servers: state.servers, platform_open: state.platform_open },
    { active: '', auto_open: true, servers: [], platform_open: false }
  );
  await waitForStartUp(page);
  assert.deepEqual(await closeAndWait(app), { code: 0, signal: null });
  assert.deepEqual(await entries(app.configDir), []);
});

const UNCLEAN_SETTINGS = `{
  "version": 3,
  "active": "https://old.example",
  "auto_open": false,
  "servers": [
    {
      "url": "https://old.example",
      "label": "Ancien serveur",
      "last_ok": 5,
      "last_latency_ms": 7,
      "last_opened": 9
    }
  ],
  "window": {
    "width": 500.0,
    "height": 5000.0,
    "maximized": false,
    "zoom": 3.5
  },
  "note": "kept until the next save"
}`;

test('a settings file that start-up cleans stays byte for byte as it was', async (t) => {
  const past = new Date('2020-01-02T03:04:05Z');
  const { app, page } = await start(t, {
    settings: UNCLEAN_SETTINGS,
    prepare: ({ configDir }) => utimes(path.join(configDir, 'desktop-settings.json'), past, past),
  });
  const before = await fileFingerprint(app.settingsPath);
  const state = await desktopState(page);
  // The non-canonical server is gone from memory, and with it the active one.
  assert.equal(state.active, '');
  assert.deepEqual(state.servers, []);
  assert.equal(state.auto_open, false);
  await waitForStartUp(page);
  assert.deepEqual(await closeAndWait(app), { code: 0, signal: null });
  const after = await fileFingerprint(app.settingsPath);
  assert.ok(after.bytes.equals(Buffer.from(UNCLEAN_SETTINGS)), 'the file changed');
  assert.deepEqual(after, before);
  assert.deepEqual((await entries(app.configDir)).sort(), ['desktop-settings.json']);
});

test('server-url.txt seeds the server in memory only, and VORN_APP_URL stays unread', async (t) => {
  // The local screen checks the seeded server: its probe goes to a closed
  // loopback proxy instead of looking the name up outside the machine.
  const proxy = `http://127.0.0.1:${await freePort()}`;
  const { app, page } = await start(t, {
    serverUrl: 'agenda.invalid\n',
    env: { VORN_APP_URL: 'other.invalid', HTTPS_PROXY: proxy },
  });
  const state = await desktopState(page);
  assert.equal(state.active, 'https://agenda.invalid/');
  assert.deepEqual(state.servers, [
    { url: 'https://agenda.invalid/', label: 'agenda.invalid', last_ok: 0, last_latency_ms: 0, last_opened: 0 },
  ]);
  await waitForStartUp(page);
  assert.deepEqual(await closeAndWait(app), { code: 0, signal: null });
  assert.deepEqual(await entries(app.configDir), ['server-url.txt']);
  assert.equal(await readFile(path.join(app.configDir, 'server-url.txt'), 'utf8'), 'agenda.invalid\n');
});

test('a second launch ends with status 0 without a window; the first instance stays', async (t) => {
  const { app, page } = await start(t);
  const second = await app.launchAgain();
  assert.equal(second.code, 0, second.stderr);
  assert.equal(second.signal, null);
  assert.deepEqual(second.windows, [], 'the second launch showed a window');
  assert.equal(app.exit, null, 'the first instance ended');
  assert.equal(await page.evaluate('location.href'), LOCAL_SCREEN_URL);
  assert.equal((await app.pages()).length, 1);
  assert.deepEqual(await app.shownTitles(), ['VORN Agenda']);
});

test('a second launch without a display hands over to the running instance', async (t) => {
  const { app, page } = await start(t);
  // With no platform window, the running instance refreshes the local screen.
  await page.evaluate('window.refreshDesktopState = () => { window.secondLaunches = (window.secondLaunches ?? 0) + 1; }');
  const second = await app.launchAgain([], { env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  assert.deepEqual({ code: second.code, signal: second.signal, stderr: second.stderr }, { code: 0, signal: null, stderr: '' });
  assert.equal(await page.evaluate('window.secondLaunches'), 1);
  assert.equal(app.exit, null, 'the first instance ended');
});

test('closing the local window with no platform window ends the program', async (t) => {
  const { app } = await start(t);
  assert.deepEqual(await closeAndWait(app), { code: 0, signal: null });
});

// The Exec argument of the program's entry: the path as it is, quoted
// (a backslash before " ` $ and \, then each backslash written twice) only
// when it holds a reserved character; a percent sign doubled.
function execArgument(file) {
  const doubled = file.replace(/%/g, '%%');
  if (!/[ "'\\><~|&;$*?#`()]/.test(file)) return doubled;
  return '"' + doubled.replace(/["`$\\]/g, (c) => (c === '\\' ? '\\\\\\\\' : '\\\\' + c)) + '"';
}

const APP_ICON = path.join(REPO_ROOT, 'src/assets/app-icon.png');
const userIcon = (dataHome) => path.join(dataHome, 'icons/hicolor/256x256/apps/app.vorn.agenda.png');

test('start-up registers the vorn-agenda scheme and keeps the user’s other defaults', async (t) => {
  const userList =
    '[Default Applications]\ntext/plain=editor.desktop\n\n[Added Associations]\ntext/html=browser.desktop;\n';
  const { app } = await start(t, { files: { '.config/mimeapps.list': userList } });
  const entryFile = path.join(app.env.XDG_DATA_HOME, 'applications', 'app.vorn.agenda.desktop');
  const entry = await readFile(entryFile, 'utf8');
  const binary = await realpath(APP_BINARY);
  assert.match(entry, /^\[Desktop Entry\]\n/);
  assert.ok(entry.includes(`\nExec=${execArgument(binary)} %u\n`), entry);
  assert.ok(entry.includes('\nMimeType=x-scheme-handler/vorn-agenda;\n'), entry);
  assert.ok(entry.includes('\nIcon=app.vorn.agenda\n'), entry);
  // The icon that the entry names, in the user's hicolor theme.
  assert.deepEqual(await readFile(userIcon(app.env.XDG_DATA_HOME)), await readFile(APP_ICON));

  const list = await readFile(path.join(app.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8');
  assert.equal(
    list,
    '[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n\n' +
      '[Added Associations]\ntext/html=browser.desktop;\n'
  );
  // What the desktop's own tools now answer for the scheme.
  const env = { ...app.env, XDG_CURRENT_DESKTOP: '', XDG_DATA_DIRS: '/usr/local/share:/usr/share' };
  const { stdout } = await run('xdg-mime', ['query', 'default', 'x-scheme-handler/vorn-agenda'], { env });
  assert.equal(stdout.trim(), 'app.vorn.agenda.desktop');
  assert.deepEqual(await gioAppInfo(app.env), {
    filename: entryFile,
    shouldShow: true,
    noDisplay: false,
    icon: 'app.vorn.agenda',
    executable: binary,
    schemeHandler: 'app.vorn.agenda.desktop',
  });
});

test('a launcher installed with the program stays visible, with its icon, after the program starts', async (t) => {
  let system;
  const { app } = await start(t, {
    prepare: async ({ home }) => {
      system = path.join(path.dirname(home), 'system');
      await installBuild(system);
    },
  });
  // The system's data folders: the installation's, then Debian's own.
  const env = { ...app.env, XDG_DATA_DIRS: `${system}/share:/usr/local/share:/usr/share` };
  const info = await gioAppInfo(env);
  assert.equal(info.filename, path.join(app.env.XDG_DATA_HOME, 'applications', 'app.vorn.agenda.desktop'));
  assert.deepEqual(
    { shouldShow: info.shouldShow, noDisplay: info.noDisplay, icon: info.icon },
    { shouldShow: true, noDisplay: false, icon: 'app.vorn.agenda' }
  );
  assert.deepEqual(await readFile(userIcon(app.env.XDG_DATA_HOME)), await readFile(APP_ICON));
});

test('an installation for the current user: each start leaves its launcher and icon as installed', async (t) => {
  const prefix = (home) => path.join(home, '.local');
  const launcherIn = (share) => path.join(share, 'applications', 'app.vorn.agenda.desktop');
  let installed;
  const { app } = await start(t, {
    prepare: async ({ home }) => {
      await installBuild(prefix(home));
      const share = path.join(prefix(home), 'share');
      installed = { launcher: await fileFingerprint(launcherIn(share)), icon: await fileFingerprint(userIcon(share)) };
    },
    binary: ({ home }) => path.join(prefix(home), 'bin', 'vorn-agenda'),
  });
  const program = path.join(prefix(app.home), 'bin', 'vorn-agenda');
  const share = app.env.XDG_DATA_HOME;
  assert.equal(share, path.join(prefix(app.home), 'share'));
  // The program wrote its entry over the installed launcher, with the same text.
  const launcher = await fileFingerprint(launcherIn(share));
  assert.notEqual(launcher.ino, installed.launcher.ino, 'the program did not write its entry');
  assert.equal(launcher.bytes.toString('utf8'), installed.launcher.bytes.toString('utf8'));
  // The installed icon holds the same bytes: left as it was.
  assert.deepEqual(await fileFingerprint(userIcon(share)), installed.icon);
  assert.deepEqual(await gioAppInfo(app.env), {
    filename: launcherIn(share),
    shouldShow: true,
    noDisplay: false,
    icon: 'app.vorn.agenda',
    executable: program,
    schemeHandler: 'app.vorn.agenda.desktop',
  });
});

test('without a display the program ends with a failure status and the French report', async (t) => {
  const app = await launchApp({ env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  t.after(() => app.stop());
  const exit = await app.waitForExit(30000);
  assert.notEqual(exit.code, 0);
  assert.equal(exit.signal, null, 'the program was ended by a signal');
  const stderr = app.stderr.join('');
  assert.match(stderr, /^Erreur pendant l’exécution de l’application VORN dédiée: \S/m);
  assert.deepEqual(await entries(app.configDir), []);
});

test('a setup that fails ends the program with a failure status and its French report', async (t) => {
  // No usable configuration folder: HOME is relative and XDG_CONFIG_HOME unset.
  const app = await launchApp({ env: { HOME: 'relative/home', XDG_CONFIG_HOME: undefined } });
  t.after(() => app.stop());
  const exit = await app.waitForExit(30000);
  assert.deepEqual(exit, { code: 1, signal: null });
  assert.match(
    app.stderr.join(''),
    /^La préparation de l’application a échoué : Répertoire de configuration indisponible\.$/m
  );
});
