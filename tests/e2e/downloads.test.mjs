// Downloads of a platform page through the real binary: the file lands in the
// Downloads folder of the user and the page's VORNAlerts receives the notices
// of its start and its end, with the name of the saved file, once each even
// when the download fails; a file name of the server or the page never
// places it anywhere else.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, readFile, readlink, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { sleep, waitFor } from './lib/harness.mjs';
import { RECORDING_ALERTS, click, openMain, platformSettings, startPlatform, waitForDocument } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

const PAGE = '/agenda/documents/';
// A name with the characters a notice has to carry through its script.
const NAME = 'Compte rendu "final" \\ é.txt';

let server;

before(async () => {
  server = await startPlatform();
  server.platform.setPage(
    PAGE,
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Documents</title>${RECORDING_ALERTS}</head>` +
      `<body><a id="download" href="/media/${encodeURIComponent(NAME)}">Télécharger</a></body></html>`
  );
});

after(async () => {
  await server?.close();
});

test('a download lands in the Downloads folder and the page hears of its start and its end', async (t) => {
  await withLocalScreen(t, { settings: platformSettings(server.platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, server.platform);
    const address = server.platform.url(PAGE);
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await waitForDocument(main, address);

    await click(main, 'download');
    const alerts = await waitFor(
      async () => {
        const recorded = await main.evaluate('window.__alerts');
        return recorded.length === 2 && recorded;
      },
      { what: 'the two notices' }
    );
    const downloads = path.join(app.home, 'Downloads');
    const files = await readdir(downloads);
    assert.equal(files.length, 1, `files in Downloads: ${files}`);
    const [saved] = files;
    assert.equal(await readFile(path.join(downloads, saved), 'utf8'), `contenu de ${NAME}\n`);
    assert.deepEqual(alerts, [
      ['info', `Téléchargement de « ${saved} » dans votre dossier Téléchargements…`],
      ['success', `« ${saved} » est enregistré dans Téléchargements.`],
    ]);
    // The page stays where it was.
    assert.equal(await main.evaluate('location.href'), address);
  });
});

test('a file name of the server or the page that holds path separators leaves the file in the Downloads folder', async (t) => {
  const outside = await mkdtemp(path.join(os.tmpdir(), 'vorn-e2e-outside-'));
  t.after(() => rm(outside, { recursive: true, force: true }));
  // Qt joins the name to its download folder as it was given: each would
  // land elsewhere, in a folder that Qt creates. The last one is the page's
  // own (the link's download attribute).
  const names = [path.join(outside, 'absolu.txt'), '../../dehors.txt', 'dossier/dedans.txt'];
  const page = '/agenda/separateurs/';
  server.platform.setPage(
    page,
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Séparateurs</title>${RECORDING_ALERTS}</head><body>` +
      names.map((name, i) => `<p><a id="download-${i}" href="/media/${encodeURIComponent(name)}">${i}</a></p>`).join('') +
      '<p><a id="attribute" href="/media/source.txt" download="../../attribut.txt">attribut</a></p></body></html>'
  );
  await withLocalScreen(t, { settings: platformSettings(server.platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, server.platform);
    const address = server.platform.url(page);
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await waitForDocument(main, address);
    const ids = [...names.keys()].map((i) => `download-${i}`).concat('attribute');
    for (const [i, id] of ids.entries()) {
      await click(main, id);
      await waitFor(async () => (await main.evaluate('window.__alerts')).length === 2 * (i + 1), { what: `the notices of ${id}` });
    }

    // Without a usable proposal the name is the address's last segment, as
    // written there, without its leading dots.
    const saved = names.map((name) => encodeURIComponent(name).replace(/^\.+/, '')).concat('source.txt');
    const contents = names.concat('source.txt').map((name) => `contenu de ${name}\n`);
    const downloads = path.join(app.home, 'Downloads');
    assert.deepEqual((await readdir(downloads)).sort(), [...saved].sort());
    for (const [i, name] of saved.entries()) assert.equal(await readFile(path.join(downloads, name), 'utf8'), contents[i]);
    assert.deepEqual(await main.evaluate('window.__alerts.map(([kind]) => kind)'), ids.flatMap(() => ['info', 'success']));
    assert.deepEqual(await readdir(outside), []);
    assert.deepEqual((await readdir(app.root)).filter((entry) => entry.endsWith('.txt')), []);
    assert.deepEqual((await readdir(app.home)).filter((entry) => entry.endsWith('.txt')), []);
  });
});

test('a download that cannot be written, or whose connection breaks off, ends once with the failure notice', async (t) => {
  const page = '/agenda/echecs/';
  server.platform.setBrokenDownload('/media/interrompu/');
  server.platform.setPage(
    page,
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Échecs</title>${RECORDING_ALERTS}</head><body>` +
      '<p><a id="unwritable" href="/media/rapport.txt">rapport</a></p>' +
      '<p><a id="broken" href="/media/interrompu/">interrompu</a></p></body></html>'
  );
  await withLocalScreen(t, { settings: platformSettings(server.platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, server.platform);
    const address = server.platform.url(page);
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await waitForDocument(main, address);
    const alerts = (count) =>
      waitFor(
        async () => {
          const recorded = await main.evaluate('window.__alerts');
          return recorded.length >= count && recorded;
        },
        { what: `${count} notices` }
      );

    // A file stands where the Downloads folder should be.
    const downloads = path.join(app.home, 'Downloads');
    await writeFile(downloads, '');
    await click(main, 'unwritable');
    assert.deepEqual(await alerts(2), [
      ['info', 'Téléchargement de « rapport.txt » dans votre dossier Téléchargements…'],
      ['error', 'Le téléchargement de « rapport.txt » a échoué.'],
    ]);
    assert.equal(await readFile(downloads, 'utf8'), '');
    await rm(downloads);

    // The engine tries the broken download again by itself before it gives up.
    await click(main, 'broken');
    await alerts(4);
    await sleep(1000);
    assert.deepEqual((await main.evaluate('window.__alerts')).slice(2), [
      ['info', 'Téléchargement de « interrompu.bin » dans votre dossier Téléchargements…'],
      ['error', 'Le téléchargement de « interrompu.bin » a échoué.'],
    ]);
    assert.ok(server.platform.served('/media/interrompu/').length >= 1);
    assert.deepEqual(await readdir(path.join(app.home, 'Downloads')).catch(() => []), []);
  });
});

test('two downloads of one name, the first still running, are both kept with their own bytes', async (t) => {
  const page = '/agenda/exports/';
  server.platform.setDownload('/media/export/', {
    disposition: 'attachment; filename="export.csv"',
    body: (query) => `export ${query.get('n')}\n`.repeat(2000),
    pauseMs: 2500,
  });
  server.platform.setPage(
    page,
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Exports</title>${RECORDING_ALERTS}</head><body>` +
      '<p><a id="first" href="/media/export/?n=1">premier</a></p><p><a id="second" href="/media/export/?n=2">second</a></p>' +
      '</body></html>'
  );
  await withLocalScreen(t, { settings: platformSettings(server.platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, server.platform);
    const address = server.platform.url(page);
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await waitForDocument(main, address);

    await click(main, 'first');
    await sleep(300);
    await click(main, 'second');
    const alerts = await waitFor(
      async () => {
        const recorded = await main.evaluate('window.__alerts');
        return recorded.filter(([kind]) => kind === 'success').length === 2 && recorded;
      },
      { what: 'the two downloads finished' }
    );
    const downloads = path.join(app.home, 'Downloads');
    assert.deepEqual((await readdir(downloads)).sort(), ['export (1).csv', 'export.csv']);
    assert.equal(await readFile(path.join(downloads, 'export.csv'), 'utf8'), 'export 1\n'.repeat(2000));
    assert.equal(await readFile(path.join(downloads, 'export (1).csv'), 'utf8'), 'export 2\n'.repeat(2000));
    assert.deepEqual(alerts.slice(0, 2), [
      ['info', 'Téléchargement de « export.csv » dans votre dossier Téléchargements…'],
      ['info', 'Téléchargement de « export (1).csv » dans votre dossier Téléchargements…'],
    ]);
  });
});

test('a link in the Downloads folder is never written through, even dangling', async (t) => {
  const outside = await mkdtemp(path.join(os.tmpdir(), 'vorn-e2e-outside-'));
  t.after(() => rm(outside, { recursive: true, force: true }));
  const page = '/agenda/lien/';
  server.platform.setPage(
    page,
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Lien</title>${RECORDING_ALERTS}</head><body>` +
      '<p><a id="notes" href="/media/notes.txt">notes</a></p></body></html>'
  );
  await withLocalScreen(t, { settings: platformSettings(server.platform), trustCa: server.ca.certFile }, async (app, local) => {
    const downloads = path.join(app.home, 'Downloads');
    await mkdir(downloads, { recursive: true });
    const target = path.join(outside, 'cible.txt');
    await symlink(target, path.join(downloads, 'notes.txt'));
    const main = await openMain(app, local, server.platform);
    const address = server.platform.url(page);
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await waitForDocument(main, address);

    await click(main, 'notes');
    const alerts = await waitFor(
      async () => {
        const recorded = await main.evaluate('window.__alerts');
        return recorded.length === 2 && recorded;
      },
      { what: 'the two notices' }
    );
    assert.deepEqual(await readdir(outside), []);
    assert.equal(await readlink(path.join(downloads, 'notes.txt')), target);
    assert.equal(await readFile(path.join(downloads, 'notes (1).txt'), 'utf8'), 'contenu de notes.txt\n');
    assert.deepEqual(alerts, [
      ['info', 'Téléchargement de « notes (1).txt » dans votre dossier Téléchargements…'],
      ['success', '« notes (1).txt » est enregistré dans Téléchargements.'],
    ]);
  });
});

test('names of the server, the page or the address are cleaned, and the notices show the saved name', async (t) => {
  const page = '/agenda/noms/';
  // Each download and the name it is saved under.
  const cases = [
    ['ligne', "attachment; filename*=UTF-8''ligne%0Asuite%0D.txt", 'ligne_suite_.txt'],
    ['nul', "attachment; filename*=UTF-8''avant%00apres.txt", 'avant_apres.txt'],
    ['inverse', "attachment; filename*=UTF-8''facture%E2%80%AEfdp.exe", 'facture_fdp.exe'],
    ['isole', "attachment; filename*=UTF-8''%E2%81%A6x%E2%81%A9.txt", '_x_.txt'],
    ['points', 'attachment; filename="..."', 'telechargement-vorn'],
    ['cache', 'attachment; filename=".bashrc"', 'bashrc'],
    // 250 bytes: the engine's working file "<name>.download" would be too
    // long for the folder; cut on a character boundary, the extension kept.
    ['long', `attachment; filename*=UTF-8''${encodeURIComponent('€'.repeat(82) + '.pdf')}`, '€'.repeat(80) + '.pdf'],
  ];
  for (const [id, disposition] of cases) {
    server.platform.setDownload(`/media/noms/${id}/`, { disposition, body: `contenu ${id}\n` });
  }
  server.platform.setDownload('/media/noms/attribut/', { disposition: 'attachment', body: 'contenu attribut\n' });
  server.platform.setPage(
    page,
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Noms</title>${RECORDING_ALERTS}</head><body>` +
      cases.map(([id]) => `<p><a id="${id}" href="/media/noms/${id}/">${id}</a></p>`).join('') +
      '<p><a id="attribut" href="/media/noms/attribut/" download="rapport&#x202E;fdp.exe">attribut</a></p></body></html>'
  );
  const all = [...cases, ['attribut', '', 'rapport_fdp.exe']];
  await withLocalScreen(t, { settings: platformSettings(server.platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, server.platform);
    const address = server.platform.url(page);
    await main.evaluate(`location.href = ${JSON.stringify(address)}`);
    await waitForDocument(main, address);
    for (const [i, [id]] of all.entries()) {
      await click(main, id);
      await waitFor(async () => (await main.evaluate('window.__alerts')).length === 2 * (i + 1), { what: `the notices of ${id}` });
    }
    const downloads = path.join(app.home, 'Downloads');
    assert.deepEqual((await readdir(downloads)).sort(), all.map(([, , saved]) => saved).sort());
    for (const [id, , saved] of all) assert.equal(await readFile(path.join(downloads, saved), 'utf8'), `contenu ${id}\n`);
    assert.deepEqual(
      await main.evaluate('window.__alerts'),
      all.flatMap(([, , saved]) => [
        ['info', `Téléchargement de « ${saved} » dans votre dossier Téléchargements…`],
        ['success', `« ${saved} » est enregistré dans Téléchargements.`],
      ])
    );
  });
});
