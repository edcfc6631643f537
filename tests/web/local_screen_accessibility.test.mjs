// The local screen for assistive technology and the keyboard: axe-core on
// every view in both colour schemes, the server drawer as a modal dialog
// (focus kept inside, given back on closing, moved after a removal) and the
// first-run tabs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { HOLD, NOW_SECS, desktopState, diagnostic, moduleInfo, refuse, server, useScreens } from './lib/local_screen.mjs';

const screens = useScreens({ before, after });
const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const ACTIVE = server('https://agenda.exemple.fr/', { label: 'Ministère — production', last_ok: NOW_SECS - 120, last_opened: NOW_SECS - 3600 });
const RECETTE = server('https://recette.exemple.fr/', { label: 'Recette', last_ok: NOW_SECS - 7200, last_latency_ms: 84 });
const BARE = server('https://127.0.0.1:8443/');
const STATE = desktopState({ servers: [ACTIVE, RECETTE, BARE] });
const OK = diagnostic(ACTIVE.url);
const DOWN = diagnostic(ACTIVE.url, { web_ok: false, backend_ok: false, latency_ms: 0 }, 'Le serveur ne répond pas.');
const PUBLIC = 'https://comptes.vorn-exemple.fr';

// The rules axe-core breaks on the page as it stands, with the elements of
// each. The contrast of the colour tokens is left out: those colours are
// the design's own and are kept.
async function axeViolations(screen) {
  await screen.page.evaluate(AXE);
  let done = false;
  const run = screen.page
    .evaluate(() =>
      window.axe.run(document, { rules: { 'color-contrast': { enabled: false } } }).then((result) =>
        result.violations.map((violation) => ({ rule: violation.id, elements: violation.nodes.map((node) => node.target.join(' ')) }))
      )
    )
    .finally(() => {
      done = true;
    });
  // axe-core waits on timers, and the page's clock is paused.
  while (!done) await screen.tick(20);
  return run;
}

// Every view of the page: each step brings the page to one and names it.
const VIEWS = [
  {
    name: 'loading',
    async open(t, options) {
      const screen = await screens.open(t, { desktop_state: HOLD }, options);
      await screen.held('desktop_state');
      return [['loading', screen]];
    },
  },
  {
    name: 'outside the application',
    async open(t, options) {
      const screen = await screens.open(t, {}, { ...options, api: false });
      await screen.waitView('first');
      return [['outside the application', screen]];
    },
  },
  {
    name: 'splash',
    async open(t, options) {
      const screen = await screens.open(t, { desktop_state: { ...STATE, auto_open: true }, check_active: HOLD }, options);
      await screen.waitView('splash');
      return [['splash', screen]];
    },
  },
  {
    name: 'first run',
    async *steps(t, options) {
      const screen = await screens.open(t, { desktop_state: desktopState(), module_info: moduleInfo(PUBLIC), save_server: refuse('Indiquez l’adresse Web de votre institution.') }, options);
      await screen.until(() => !document.querySelector('[data-mode-tabs]').hidden, undefined, 'the tabs');
      yield ['first run, personal account', screen];
      await screen.click('[data-mode="org"]');
      await screen.click('[data-first-form] [type=submit]');
      await screen.until(() => document.querySelectorAll('[data-first-diag] li').length === 4, undefined, 'the diagnosis');
      yield ['first run, institution with a diagnosis', screen];
      const plain = await screens.open(t, { desktop_state: desktopState() }, options);
      await plain.waitView('first');
      await plain.settle();
      yield ['first run without a public server', plain];
    },
  },
  {
    name: 'home',
    async *steps(t, options) {
      const screen = await screens.open(t, { desktop_state: STATE, check_active: OK }, options);
      await screen.waitStatus('ok');
      await screen.until(() => document.querySelectorAll('.vd-tile').length === 7, undefined, 'the tiles');
      yield ['home, server available', screen];
      const down = await screens.open(t, { desktop_state: STATE, check_active: DOWN, probe_server: DOWN }, options);
      await down.waitStatus('down');
      await down.page.evaluate(() => {
        document.querySelector('.vd-help').open = true;
      });
      yield ['home, server down, help open', down];
      await down.click('[data-settings-toggle]');
      await down.tick(300);
      await down.page.fill('#server', 'recette.exemple.fr');
      await down.click('[data-probe]');
      await down.until(() => document.querySelectorAll('[data-diag] li').length === 4, undefined, 'the diagnosis');
      yield ['server drawer with three servers', down];
      const empty = await screens.open(t, { desktop_state: HOLD }, options);
      await empty.held('desktop_state');
      await empty.click('[data-settings-toggle]');
      await empty.tick(300);
      yield ['server drawer without a server', empty];
    },
  },
];

// The two schemes run side by side, each page in its own browser context.
test('axe-core finds nothing on any view in either colour scheme but the tokens’ contrast', { concurrency: true }, async (t) => {
  const schemes = ['light', 'dark'].map((colorScheme) =>
    t.test(`${colorScheme} scheme`, async (scheme) => {
      const seen = [];
      for (const view of VIEWS) {
        const steps = view.steps ? view.steps(scheme, { colorScheme }) : await view.open(scheme, { colorScheme });
        for await (const [name, screen] of steps) {
          seen.push(name);
          assert.deepEqual(await axeViolations(screen), [], `${name} (${colorScheme})`);
        }
      }
      assert.equal(seen.length, 10);
    })
  );
  await Promise.all(schemes);
});

// ---- The server drawer ----

const focused = (screen) =>
  screen.page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return 'body';
    if (element.tagName === 'INPUT') return element.id || Array.from(element.attributes).find((a) => a.name.startsWith('data-')).name;
    return element.id || element.getAttribute('aria-label') || element.textContent.trim();
  });
const inDrawer = (screen) => screen.page.evaluate(() => document.getElementById('server-settings').contains(document.activeElement));

// A home view whose drawer was opened from the keyboard, its address focused.
async function drawerFromKeyboard(t, replies = {}) {
  const screen = await screens.open(t, { desktop_state: STATE, check_active: OK, ...replies });
  await screen.waitStatus('ok');
  await screen.page.focus('[data-settings-toggle]');
  await screen.page.keyboard.press('Enter');
  await screen.tick(300);
  assert.equal(await focused(screen), 'server');
  return screen;
}

// The drawer's controls in Tab order, from its close button.
const STOPS = [
  'Fermer',
  'Modifier Ministère — production',
  'Retirer Ministère — production',
  'Utiliser',
  'Modifier Recette',
  'Retirer Recette',
  'Utiliser',
  'Modifier 127.0.0.1:8443',
  'Retirer 127.0.0.1:8443',
  'server',
  'data-server-label',
  'Tester',
  'Tester et enregistrer',
];

test('Tab and Shift+Tab go round the open drawer’s controls and never reach the page behind it', async (t) => {
  const screen = await drawerFromKeyboard(t);
  await screen.page.focus('.vd-drawer [data-drawer-close]');
  const forward = [];
  for (let i = 0; i < STOPS.length * 2; i += 1) {
    forward.push(await focused(screen));
    await screen.page.keyboard.press('Tab');
  }
  assert.deepEqual(forward, [...STOPS, ...STOPS]);
  const backward = [];
  for (let i = 0; i < STOPS.length + 1; i += 1) {
    await screen.page.keyboard.press('Shift+Tab');
    backward.push(await focused(screen));
  }
  assert.deepEqual(backward, [...STOPS].reverse().concat('Tester et enregistrer'));
  // The focus put on the page behind (a click, a script) comes back to the drawer.
  await screen.page.evaluate(() => document.querySelector('[data-open]').focus());
  assert.equal(await focused(screen), 'Fermer');
  assert.equal(await inDrawer(screen), true);
});

test('closing gives the focus back to what opened the drawer; closed, the page takes Tab again', async (t) => {
  const closers = [
    ['Escape', (screen) => screen.page.keyboard.press('Escape')],
    ['✕ from the keyboard', async (screen) => {
      await screen.page.focus('.vd-drawer [data-drawer-close]');
      await screen.page.keyboard.press('Enter');
    }],
    ['the backdrop', (screen) => screen.page.mouse.click(20, 300)],
  ];
  for (const [name, close] of closers) {
    const screen = await drawerFromKeyboard(t);
    await close(screen);
    assert.equal(await focused(screen), 'Serveurs', name);
    await screen.tick(300);
    await screen.page.keyboard.press('Tab');
    assert.equal(await inDrawer(screen), false, name);
  }
  // Opened by the shell: the focus goes back to the control that held it.
  const screen = await screens.open(t, { desktop_state: STATE, check_active: OK });
  await screen.waitStatus('ok');
  await screen.page.focus('[data-open]');
  await screen.page.evaluate(() => window.showServerSettings());
  await screen.tick(300);
  assert.equal(await focused(screen), 'server');
  await screen.page.evaluate(() => window.showServerSettings());
  await screen.tick(300);
  await screen.page.keyboard.press('Escape');
  assert.equal(await focused(screen), 'Ouvrir la plateformeCtrl+O');
});

test('after a removal the focus goes to the next row’s removal, else the previous row’s, else the address', async (t) => {
  const cases = [
    { name: 'a middle row', servers: [ACTIVE, RECETTE, BARE], remove: RECETTE, focus: 'Retirer 127.0.0.1:8443' },
    { name: 'the first row', servers: [ACTIVE, RECETTE, BARE], remove: ACTIVE, focus: 'Retirer Recette' },
    { name: 'the last row', servers: [ACTIVE, RECETTE, BARE], remove: BARE, focus: 'Retirer Recette' },
    { name: 'the only row', servers: [ACTIVE], remove: ACTIVE, focus: 'server' },
  ];
  for (const row of cases) {
    const left = row.servers.filter((entry) => entry !== row.remove);
    const after = desktopState({ servers: left });
    const screen = await drawerFromKeyboard(t, { desktop_state: desktopState({ servers: row.servers }), remove_server: after });
    screen.mock.replies.desktop_state = after;
    const button = `[aria-label="Retirer ${row.remove.label || '127.0.0.1:8443'}"]`;
    await screen.page.focus(button);
    await screen.page.keyboard.press('Enter');
    await screen.page.keyboard.press('Enter');
    await screen.calls('remove_server');
    await screen.until((n) => document.querySelectorAll('[data-server-list] .vd-srv').length === n, left.length, `${row.name}: the rows drawn`);
    assert.equal(await focused(screen), row.focus, row.name);
    assert.equal(await inDrawer(screen), true, row.name);
  }
});

test('a refused removal leaves the focus on its button', async (t) => {
  const screen = await drawerFromKeyboard(t, { remove_server: refuse('Serveur inconnu sur ce poste.') });
  await screen.page.focus('[aria-label="Retirer Recette"]');
  await screen.page.keyboard.press('Enter');
  await screen.page.keyboard.press('Enter');
  await screen.waitMessage('Serveur inconnu sur ce poste.');
  assert.equal(await focused(screen), 'Retirer Recette');
});

// ---- The first-run tabs ----

test('first-run tabs: one in the Tab order, the arrow keys, Home and End choose and focus', async (t) => {
  const screen = await screens.open(t, { desktop_state: desktopState(), module_info: moduleInfo(PUBLIC) });
  await screen.until(() => !document.querySelector('[data-mode-tabs]').hidden, undefined, 'the tabs');
  const tabs = () =>
    screen.page.evaluate(() => ({
      focus: document.activeElement.getAttribute('data-mode'),
      tabs: Array.from(document.querySelectorAll('[role=tab]')).map((tab) => [tab.getAttribute('data-mode'), tab.getAttribute('aria-selected'), tab.tabIndex]),
      panels: Array.from(document.querySelectorAll('[role=tabpanel]')).filter((panel) => !panel.hidden).map((panel) => panel.id),
    }));
  const PERSONAL = { tabs: [['personal', 'true', 0], ['org', 'false', -1]], panels: ['vd-mode-personal'] };
  const ORG = { tabs: [['personal', 'false', -1], ['org', 'true', 0]], panels: ['vd-mode-org'] };
  // The tabs name the panels they show.
  const controls = await screen.page.evaluate(() =>
    Array.from(document.querySelectorAll('[role=tab]')).map((tab) => document.getElementById(tab.getAttribute('aria-controls')).getAttribute('data-mode-panel'))
  );
  assert.deepEqual(controls, ['personal', 'org']);

  await screen.page.focus('[data-settings-toggle]');
  await screen.page.keyboard.press('Tab');
  assert.deepEqual(await tabs(), { focus: 'personal', ...PERSONAL });
  await screen.page.keyboard.press('Tab');
  assert.equal(await focused(screen), 'Créer mon compte', 'Tab leaves the tabs for the panel');
  await screen.page.keyboard.press('Shift+Tab');

  const keys = [
    ['ArrowRight', 'org', ORG],
    ['ArrowRight', 'personal', PERSONAL],
    ['ArrowLeft', 'org', ORG],
    ['ArrowDown', 'personal', PERSONAL],
    ['ArrowUp', 'org', ORG],
    ['Home', 'personal', PERSONAL],
    ['End', 'org', ORG],
  ];
  for (const [key, focus, expected] of keys) {
    await screen.page.keyboard.press(key);
    assert.deepEqual(await tabs(), { focus, ...expected }, key);
  }
  await screen.page.keyboard.press('Tab');
  assert.equal(await focused(screen), 'data-first-address', 'from the institution tab, Tab reaches its address field');
  await screen.page.keyboard.press('Shift+Tab');
  await screen.page.keyboard.press('Shift+Tab');
  assert.equal(await focused(screen), 'Serveurs', 'the other tab is not in the Tab order');
});
