// Downloads of a platform page through the real binary: the file lands in the
// Downloads folder of the user and the page's VORNAlerts receives the notices
// of its start and its end, with the name of the saved file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './lib/harness.mjs';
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
