// Pages whose process dies, through the real binary: the renderer processes
// of the program are killed (SIGKILL, as the system's out-of-memory killer
// does) and the local window's page and "main"'s page are loaded again; a
// page whose process dies again at once is loaded again only after a pause.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { LOCAL_SCREEN_URL, sleep, waitFor, within } from './lib/harness.mjs';
import { descendants, processTable } from './lib/processes.mjs';
import { homeAddress, openMain, platformSettings, startPlatform } from './lib/platform_session.mjs';
import { withLocalScreen } from './lib/with_app.mjs';

let server;
let platform;

before(async () => {
  server = await startPlatform();
  platform = server.platform;
});

after(async () => {
  await server?.close();
});

// The renderer processes of the program started as `pid`: its descendants
// (the engine's zygote forks them) whose command line has --type=renderer.
async function rendererPids(pid) {
  const renderers = [];
  for (const child of descendants(await processTable(), [pid])) {
    try {
      // The engine rewrites its processes' titles: arguments apart by spaces.
      const args = (await readFile(`/proc/${child}/cmdline`, 'utf8')).split(/[\0 ]/);
      if (args.includes('--type=renderer')) renderers.push(child);
    } catch {
      // ended meanwhile
    }
  }
  return renderers;
}

function kill(pids) {
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

// Whether the page target of `url` shows a document of that address that
// has loaded and was made after `marker` was set in the earlier one, asked
// over a new DevTools session (a page whose process died answers nothing;
// a new page's target may name its address before its document has it).
async function freshDocument(app, url, marker) {
  const page = await app.connectPage({ url });
  try {
    return await within(
      page.evaluate(
        `document.readyState === "complete" && window.${marker} === undefined && location.href === ${JSON.stringify(url)}`
      ),
      2000,
      `the document of ${url}`
    );
  } finally {
    page.close();
  }
}

test('the local window and "main" load their pages again when their processes are killed', { timeout: 120000 }, async (t) => {
  await withLocalScreen(t, { settings: platformSettings(platform), trustCa: server.ca.certFile }, async (app, local) => {
    const main = await openMain(app, local, platform);
    await local.evaluate('window.beforeKill = true');
    await main.evaluate('window.beforeKill = true');
    const loads = platform.served('/agenda/').length;

    const killed = await rendererPids(app.pid);
    assert.ok(killed.length >= 2, `renderer processes of the program: ${killed}`);
    kill(killed);

    for (const address of [LOCAL_SCREEN_URL, homeAddress(platform)]) {
      await waitFor(() => freshDocument(app, address, 'beforeKill'), { timeout: 30000, what: `${address} loaded again` });
    }
    // Loaded again from the server, in processes of their own, with what the
    // program gives its pages: the local screen's commands answer, and the
    // platform page has the shell's object.
    assert.equal(platform.served('/agenda/').length, loads + 1);
    const now = await rendererPids(app.pid);
    assert.ok(now.length >= 2 && now.every((pid) => !killed.includes(pid)), `renderers ${now} after ${killed}`);
    const localAgain = await app.connectPage({ url: LOCAL_SCREEN_URL });
    assert.equal((await localAgain.invoke('desktop_state')).ok, true);
    const mainAgain = await app.connectPage({ url: homeAddress(platform) });
    assert.equal(await mainAgain.evaluate('typeof window.VORNDesktopShell'), 'object');
  });
});

test('a page whose process dies again at once is loaded again after a growing pause, not in a loop', { timeout: 120000 }, async (t) => {
  await withLocalScreen(t, { settings: platformSettings(platform), trustCa: server.ca.certFile }, async (app, local) => {
    await openMain(app, local, platform);
    const loads = platform.served('/agenda/').length;

    // Every renderer of the program is killed as soon as it appears, for
    // 6 s. "main" is loaded again at once, then 1 s after that reload, then
    // 2 s after the next: at most three loads in that time (a process killed
    // before its page asked the server makes fewer). Loaded again at once
    // each time, it asked the server 5 times in those 6 s.
    const killing = { on: true };
    const killer = (async () => {
      while (killing.on) {
        kill(await rendererPids(app.pid));
        await sleep(10);
      }
    })();
    await sleep(6000);
    killing.on = false;
    await killer;
    const reloads = platform.served('/agenda/').length - loads;
    assert.ok(reloads <= 3, `"main" asked the server ${reloads} times in 6 s`);

    // Left alone, the page comes back and answers.
    await waitFor(() => freshDocument(app, homeAddress(platform), 'noSuchMarker'), {
      timeout: 60000,
      what: '"main" loaded again once no longer killed',
    });
  });
});
