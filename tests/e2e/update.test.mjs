// The update checks and the installation through the real binary, built for
// a key pair of the tests' own, against a local HTTPS update server: the
// banner of a newer version, its button's download (written into a private
// folder as it arrives), signature check (a signature of another key or a
// malformed one refused before the download), the failure banner with this
// system's refusal to start an installer and the package's removal, the
// folder of a download removed when the program ends (menu's Quit, SIGTERM)
// or, after a killed run, at the next start, and the manual check of the
// menu bar, which reports every outcome.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { LOCAL_SCREEN_URL, sleep, waitFor } from './lib/harness.mjs';
import { chooseMenuItem } from './lib/menu.mjs';
import { keyPairIn, makeKeyPair, sign } from './lib/minisign.mjs';
import { createTestCa } from './lib/test_ca.mjs';
import { settingsFile } from './lib/settings_file.mjs';
import { CHECK_PATH, startUpdateServer } from './lib/update_server.mjs';
import { connectLocalScreen, withLocalScreen } from './lib/with_app.mjs';

const BINARY = process.env.VORN_UPDATE_APP_BINARY;
const KEY_DIR = process.env.VORN_UPDATE_KEY_DIR;
const FOUND_TITLE = 'Mise à jour de VORN Agenda';
const PROGRESS_TEXT = "Téléchargement et vérification en cours… L'application redémarrera toute seule.";
const FAILURE_START = "La mise à jour n'a pas pu être installée : ";
const failureText = (description) => `${FAILURE_START}${description}\nL'application actuelle reste en place.`;
// The automatic check runs 8 seconds after setup.
const CHECK_WAIT = 40000;

let workDir;
let ca;
let updates;
let releaseKey;
let otherKey;

before(async () => {
  assert.ok(BINARY && KEY_DIR, 'VORN_UPDATE_APP_BINARY and VORN_UPDATE_KEY_DIR come from CTest');
  workDir = await mkdtemp(path.join(os.tmpdir(), 'vorn-update-e2e-'));
  ca = await createTestCa(path.join(workDir, 'ca'));
  const issued = await ca.issue('updates');
  updates = await startUpdateServer({ cert: issued.certPem, key: issued.keyPem });
  releaseKey = keyPairIn(KEY_DIR);
  otherKey = await makeKeyPair(workDir, 'other');
});

after(async () => {
  await updates?.close();
  if (workDir) await rm(workDir, { recursive: true, force: true });
});

// Publishes a package signed by `key` and answers the check with it.
let published = 0;
async function publishUpdate({ key, version = '1.2.0', notes = 'Corrections de l’agenda.', size = 4096, holdAfter }) {
  const name = `/packages/setup-${++published}.exe`;
  const bytes = Buffer.concat([Buffer.from('MZ'), Buffer.alloc(size, 0x90), Buffer.from(name)]);
  const file = path.join(workDir, `package-${published}`);
  await writeFile(file, bytes);
  updates.publish(name, bytes, { holdAfter });
  updates.answerCheck({
    status: 200,
    json: {
      version,
      notes,
      pub_date: '2030-01-01T00:00:00Z',
      platforms: { 'windows-x86_64': { url: updates.url(name), signature: await sign(key, file, `version:${version}`) } },
    },
  });
  return { name, bytes };
}

// Starts the update build on the test server and connects to its local screen.
function withApp(t, body) {
  const settings = settingsFile({ servers: [{ url: `${updates.origin}/`, label: '127.0.0.1' }] });
  // The update client trusts the system's store, here the test CA.
  return withLocalScreen(t, { binary: BINARY, settings, env: { SSL_CERT_FILE: ca.certFile } }, body);
}

// The banner of the page: its title, text and buttons, or null.
function banner(page) {
  return page.evaluate(`(() => {
    const box = document.getElementById('vorn-update-banner');
    if (!box) return null;
    const [title, text, row] = box.children;
    return {
      title: title.textContent,
      text: text.textContent,
      buttons: [...row.children].map((b) => ({ label: b.textContent, disabled: b.disabled })),
    };
  })()`);
}

function waitForBanner(page, text, timeout = CHECK_WAIT) {
  return waitFor(async () => {
    const shown = await banner(page);
    return shown && shown.text === text ? shown : undefined;
  }, { timeout, what: `the banner "${text}"` });
}

// The package folders made under the application's temporary folder.
async function packageFolders(app) {
  const tmp = path.join(app.root, 'tmp');
  return (await readdir(tmp)).filter((dir) => dir.startsWith('vorn-agenda-update-')).map((dir) => path.join(tmp, dir));
}

// The files written in the package folders.
async function writtenPackages(app) {
  const found = [];
  for (const dir of await packageFolders(app)) {
    for (const file of await readdir(dir)) found.push(path.join(dir, file));
  }
  return found;
}

// Chooses an item of the first menu ("VORN Agenda") of the local window.
async function chooseAppMenuItem(app, local, item) {
  const window = await waitFor(
    async () => (await app.windowsOf()).find((w) => w.viewable && w.title === 'VORN Agenda'),
    { what: 'the local window' }
  );
  await chooseMenuItem(app, { window, page: local, submenu: 0, item });
}
const MENU_UPDATE = 1;
const MENU_QUIT = 5;

function pressUpdate(page) {
  return page.evaluate(`document.querySelector('#vorn-update-banner button:last-child').click()`);
}

function waitForFailure(page) {
  return waitFor(async () => {
    const shown = await banner(page);
    return shown?.text.startsWith(FAILURE_START) ? shown : undefined;
  }, { timeout: 20000, what: 'the failure banner' });
}

test('a newer version is offered; its button writes the package as it arrives, verifies it, reports the refused start once and removes the package', async (t) => {
  updates.requests.length = 0;
  // The server sends half of the package, then waits.
  const half = 128 * 1024;
  const { name, bytes } = await publishUpdate({ key: releaseKey, size: 2 * half, holdAfter: half });
  await withApp(t, async (app, local) => {
    const offered = await waitForBanner(
      local,
      "Version 1.2.0 disponible (vous utilisez la 1.1.0).\nCorrections de l’agenda.\nVos documents et vos réglages sont conservés."
    );
    assert.equal(offered.title, FOUND_TITLE);
    assert.deepEqual(offered.buttons, [
      { label: 'Plus tard', disabled: false },
      { label: 'Mettre à jour', disabled: false },
    ]);
    const [checkRequest] = updates.served(CHECK_PATH);
    assert.equal(checkRequest.headers.accept, 'application/json');
    assert.doesNotMatch(checkRequest.headers['user-agent'], /VORN-Agenda-Desktop/);

    await local.evaluate(`document.querySelector('#vorn-update-banner button:last-child').click()`);
    // What has arrived is already in the package's private folder, not yet
    // under an installer's name.
    const partial = await waitFor(async () => {
      const [file, ...more] = await writtenPackages(app);
      const content = file ? await readFile(file) : null;
      return content && content.length >= half / 2 ? { file, content, more } : undefined;
    }, { what: 'the first half of the package written' });
    assert.deepEqual(partial.more, []);
    assert.notEqual(path.extname(partial.file), '.exe');
    assert.ok(partial.content.length <= half);
    assert.deepEqual(partial.content, bytes.subarray(0, partial.content.length));
    assert.equal(await banner(local).then((shown) => shown?.text), PROGRESS_TEXT);
    assert.ok(updates.release(name));

    const failed = await waitForBanner(local, failureText('starting an installer is not supported on this system'));
    assert.equal(failed.title, 'VORN Agenda');
    assert.deepEqual(failed.buttons, [{ label: 'Fermer', disabled: false }]);
    const downloads = updates.served(name);
    assert.equal(downloads.length, 1);
    assert.equal(downloads[0].headers.accept, 'application/octet-stream');
    // No installer started: the package and its folder are gone.
    assert.deepEqual(await packageFolders(app), []);

    // A second request of the installation finds nothing pending.
    await local.evaluate(`location.href = '/__vorn_update__/install'`);
    await sleep(2000);
    assert.equal(updates.served(name).length, 1);
    assert.equal((await banner(local))?.text, failureText('starting an installer is not supported on this system'));
    assert.equal(await local.evaluate('location.href'), LOCAL_SCREEN_URL);
    assert.deepEqual(await packageFolders(app), []);
    assert.equal(app.exit, null);
  });
});

test('a signature made with another key, or malformed, is refused before the package is requested', async (t) => {
  updates.requests.length = 0;
  const { name } = await publishUpdate({ key: otherKey, version: '1.3.0', notes: '' });
  const offered = "Version 1.3.0 disponible (vous utilisez la 1.1.0).\nVos documents et vos réglages sont conservés.";
  await withApp(t, async (app, local) => {
    await waitForBanner(local, offered);
    await pressUpdate(local);
    const otherKeyFailure = await waitForFailure(local);
    assert.match(otherKeyFailure.text, /^La mise à jour n'a pas pu être installée : the package was signed with another key/);
    assert.match(otherKeyFailure.text, /\nL'application actuelle reste en place\.$/);

    // The same package announced with a signature that is no signature
    // file, found by the menu's check.
    updates.answerCheck({ status: 200, json: { version: '1.3.0', url: updates.url(name), signature: 'c2ln' } });
    await chooseAppMenuItem(app, local, MENU_UPDATE);
    await waitForBanner(local, offered, 20000);
    await pressUpdate(local);
    const malformed = await waitForFailure(local);
    assert.equal(malformed.text, failureText('the signature file must have four lines'));

    assert.equal(updates.served(name).length, 0);
    assert.deepEqual(await packageFolders(app), []);
  });
});

test('a package still downloading goes with its folder when the program ends, and what a killed run left goes at the next start', async (t) => {
  updates.requests.length = 0;
  const half = 128 * 1024;
  const { name } = await publishUpdate({ key: releaseKey, size: 2 * half, holdAfter: half });
  const offered = "Version 1.2.0 disponible (vous utilisez la 1.1.0).\nCorrections de l’agenda.\nVos documents et vos réglages sont conservés.";
  // Starts the installation and waits for the first half written in its folder.
  async function downloadHalf(app, local) {
    await waitForBanner(local, offered);
    const requested = updates.served(name).length;
    await pressUpdate(local);
    await waitFor(async () => {
      const [file] = await writtenPackages(app);
      return file && (await readFile(file)).length >= half / 2;
    }, { what: 'the first half of the package written' });
    assert.equal(updates.served(name).length, requested + 1);
  }

  await withApp(t, async (app, local) => {
    // Killed: nothing of the program runs at its end, and the folder stays.
    await downloadHalf(app, local);
    process.kill(app.pid, 'SIGKILL');
    await app.waitForExit();
    const [left, ...more] = await packageFolders(app);
    assert.ok(left);
    assert.deepEqual(more, []);

    // The next start removes it.
    await app.startAgain();
    local = await connectLocalScreen(app);
    await waitFor(async () => (await packageFolders(app)).length === 0, { what: 'the folder of the killed run removed' });

    // The menu's Quit while a package downloads.
    await downloadHalf(app, local);
    await chooseAppMenuItem(app, local, MENU_QUIT);
    assert.deepEqual(await app.waitForExit(), { code: 0, signal: null });
    assert.deepEqual(await packageFolders(app), []);

    // SIGTERM while a package downloads.
    await app.startAgain();
    local = await connectLocalScreen(app);
    await downloadHalf(app, local);
    process.kill(app.pid, 'SIGTERM');
    assert.deepEqual(await app.waitForExit(), { code: 0, signal: null });
    assert.deepEqual(await packageFolders(app), []);
  });
});

test('an automatic check that finds no newer version shows nothing', async (t) => {
  updates.requests.length = 0;
  updates.answerCheck({ status: 200, json: { version: 'v1.1.0', url: updates.url('/none.exe'), signature: 'c2ln' } });
  await withApp(t, async (app, local) => {
    await waitFor(() => updates.served(CHECK_PATH).length === 1, { timeout: CHECK_WAIT, what: 'the check' });
    await sleep(2000);
    assert.equal(await banner(local), null);
    assert.equal(updates.served(CHECK_PATH).length, 1);
  });
});

test('the menu item "Rechercher une mise à jour…" checks at once and reports each outcome in a banner', async (t) => {
  updates.requests.length = 0;
  // The automatic check gets 204 and stays silent: every later request and
  // banner is the menu's.
  updates.answerCheck({ status: 204 });
  await withApp(t, async (app, local) => {
    await waitFor(() => updates.served(CHECK_PATH).length === 1, { timeout: CHECK_WAIT, what: 'the automatic check' });
    await sleep(2000);
    assert.equal(await banner(local), null);

    const rows = [
      {
        name: 'no update (204)',
        answer: { status: 204 },
        title: 'VORN Agenda',
        text: 'VORN Agenda est à jour.',
        buttons: ['Fermer'],
      },
      {
        name: 'a newer version',
        answer: {
          status: 200,
          json: { version: '1.4.0', notes: 'Nouvel agenda.', url: updates.url('/packages/menu.exe'), signature: 'c2ln' },
        },
        title: FOUND_TITLE,
        text:
          'Version 1.4.0 disponible (vous utilisez la 1.1.0).\nNouvel agenda.\n' +
          'Vos documents et vos réglages sont conservés.',
        buttons: ['Plus tard', 'Mettre à jour'],
      },
      {
        name: 'not found (404)',
        answer: { status: 404 },
        title: 'VORN Agenda',
        text: 'Le serveur des mises à jour ne répond pas : Could not fetch a valid release JSON from the remote',
        buttons: ['Fermer'],
      },
    ];
    for (const [index, row] of rows.entries()) {
      updates.answerCheck(row.answer);
      await chooseAppMenuItem(app, local, MENU_UPDATE);
      const shown = await waitForBanner(local, row.text, 20000);
      assert.equal(shown.title, row.title, row.name);
      assert.deepEqual(shown.buttons.map((b) => b.label), row.buttons, row.name);
      assert.equal(updates.served(CHECK_PATH).length, index + 2, `${row.name}: one request per choice of the item`);
    }
    assert.equal(app.exit, null);
  });
});
