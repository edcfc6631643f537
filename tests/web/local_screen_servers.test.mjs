// The local screen's server drawer, diagnosis lists, server rows, first-run
// view and the page function showServerSettings, against a recording mock of
// the shell.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { HOLD, NOW_SECS, desktopState, diagItems, diagnostic, moduleInfo, refuse, server, useScreens } from './lib/local_screen.mjs';

const screens = useScreens({ before, after });

const ACTIVE = server('https://agenda.exemple.fr/', { label: 'Ministère — production', last_ok: NOW_SECS - 120, last_latency_ms: 55 });
const RECETTE = server('https://recette.exemple.fr/', { label: 'Recette', last_ok: NOW_SECS - 7200, last_latency_ms: 84 });
const BARE = server('https://127.0.0.1:8443/');
const STATE = desktopState({ servers: [ACTIVE, RECETTE, BARE] });
const OK = diagnostic(ACTIVE.url);
const PUBLIC = 'https://comptes.vorn-exemple.fr';
const PUBLIC_LABEL = 'VORN Agenda — compte personnel';
const PERSONAL_FAILED = 'Le serveur des comptes personnels ne répond pas. Vérifiez votre connexion Internet et réessayez.';
const EMPTY_ADDRESS = 'Indiquez l’adresse Web de votre institution.';

const drawerState = (screen) =>
  screen.page.evaluate(() => {
    const drawer = document.getElementById('server-settings');
    return {
      open: drawer.classList.contains('is-open'),
      ariaHidden: drawer.getAttribute('aria-hidden'),
      expanded: document.querySelector('[data-settings-toggle]').getAttribute('aria-expanded'),
      backdrop: !document.querySelector('.vd-backdrop').hidden,
    };
  });
const OPEN = { open: true, ariaHidden: 'false', expanded: 'true', backdrop: true };
const CLOSED = { open: false, ariaHidden: 'true', expanded: 'false', backdrop: false };

const focusedId = (screen) => screen.page.evaluate(() => document.activeElement?.id ?? null);

const rows = (screen) =>
  screen.page.evaluate(() =>
    Array.from(document.querySelectorAll('[data-server-list] > *')).map((row) => {
      if (row.tagName === 'P') return { empty: row.textContent };
      const texts = row.children[1];
      return {
        active: row.classList.contains('is-active'),
        avatar: row.querySelector('.vd-srv__avatar').textContent,
        name: texts.children[0].textContent,
        url: texts.children[1].textContent,
        check: texts.children[2].textContent,
        actions: Array.from(row.querySelectorAll('.vd-srv__actions button')).map((b) => [b.textContent, b.title, b.getAttribute('aria-label'), b.type]),
      };
    })
  );

// Opens a page in the home view with STATE and a drawer opened and settled.
async function homeWithDrawer(t, replies = {}) {
  const screen = await screens.open(t, { desktop_state: STATE, check_active: OK, ...replies });
  await screen.waitStatus('ok');
  await screen.click('[data-settings-toggle]');
  await screen.tick(200);
  assert.deepEqual(await drawerState(screen), OPEN);
  return screen;
}

test('the drawer opens with the backdrop at once, slides in at the next frame, and focuses the address after 120 ms', async (t) => {
  const screen = await screens.open(t, { desktop_state: STATE, check_active: OK });
  await screen.waitStatus('ok');
  await screen.click('[data-settings-toggle]');
  assert.deepEqual(await drawerState(screen), { open: false, ariaHidden: 'false', expanded: 'true', backdrop: true });
  await screen.tick(16);
  assert.equal((await drawerState(screen)).open, true);
  await screen.tick(100);
  assert.notEqual(await focusedId(screen), 'server');
  await screen.tick(4);
  assert.equal(await focusedId(screen), 'server');
  // It shows, and nothing of it is hidden by the backdrop.
  await screen.until(
    () => getComputedStyle(document.getElementById('server-settings')).visibility === 'visible' && document.getElementById('server-settings').getAnimations().length === 0,
    undefined,
    'the drawer in place'
  );
  const top = await screen.page.evaluate(() => {
    const box = document.getElementById('server').getBoundingClientRect();
    return document.elementFromPoint(box.x + 5, box.y + 5)?.id;
  });
  assert.equal(top, 'server');
});

test('closing takes is-open away at once and hides the backdrop 220 ms later; ✕, the backdrop, the toggle and Escape close it', async (t) => {
  const closers = [
    ['✕', (screen) => screen.click('.vd-drawer [data-drawer-close]')],
    ['backdrop', (screen) => screen.page.mouse.click(20, 300)],
    ['toggle', (screen) => screen.page.evaluate(() => document.querySelector('[data-settings-toggle]').click())],
    ['Escape with the focus in the main column', async (screen) => {
      await screen.page.evaluate(() => document.querySelector('[data-open]').focus());
      await screen.page.keyboard.press('Escape');
    }],
  ];
  for (const [name, close] of closers) {
    const screen = await homeWithDrawer(t);
    await close(screen);
    assert.deepEqual(await drawerState(screen), { ...CLOSED, backdrop: true }, name);
    await screen.tick(219);
    assert.equal((await drawerState(screen)).backdrop, true, name);
    await screen.tick(1);
    assert.deepEqual(await drawerState(screen), CLOSED, name);
    // Escape on a closed drawer does nothing.
    await screen.page.keyboard.press('Escape');
    await screen.tick(300);
    assert.deepEqual(await drawerState(screen), CLOSED, name);
    await screen.until(() => getComputedStyle(document.getElementById('server-settings')).visibility === 'hidden', undefined, `${name}: the drawer hidden`);
  }
});

test('reopened within 220 ms of closing, the drawer keeps its backdrop', async (t) => {
  const screen = await homeWithDrawer(t);
  await screen.click('.vd-drawer [data-drawer-close]');
  await screen.tick(100);
  await screen.page.evaluate(() => document.querySelector('[data-settings-toggle]').click());
  await screen.tick(400);
  assert.deepEqual(await drawerState(screen), OPEN);
});

test('closed before its opening frame, the drawer stays closed and hidden from assistive technology', async (t) => {
  const screen = await screens.open(t, { desktop_state: STATE, check_active: OK });
  await screen.waitStatus('ok');
  await screen.page.evaluate(() => {
    document.querySelector('[data-settings-toggle]').click();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    window.showServerSettings();
    document.querySelector('.vd-drawer [data-drawer-close]').click();
  });
  await screen.tick(500);
  assert.deepEqual(await drawerState(screen), CLOSED);
  assert.notEqual(await focusedId(screen), 'server', 'a closed drawer takes no focus');
});

test('showServerSettings does nothing before the first state, then opens the drawer in any view', async (t) => {
  const screen = await screens.open(t, { desktop_state: HOLD, check_active: HOLD });
  await screen.held('desktop_state');
  await screen.page.evaluate(() => window.showServerSettings());
  await screen.tick(300);
  assert.deepEqual(await drawerState(screen), CLOSED);
  screen.mock.release('desktop_state', { ...STATE, auto_open: true });
  await screen.waitView('splash');
  await screen.page.evaluate(() => window.showServerSettings());
  await screen.tick(200);
  assert.deepEqual(await drawerState(screen), OPEN);
  assert.equal((await rows(screen)).length, 3);
  // Again while open: the list is drawn anew and the address focused again.
  await screen.page.evaluate(() => {
    document.querySelector('[data-server-list]').textContent = '';
    document.querySelector('[data-open]').focus();
  });
  await screen.page.evaluate(() => window.showServerSettings());
  await screen.tick(200);
  assert.deepEqual(await drawerState(screen), OPEN);
  assert.equal((await rows(screen)).length, 3);
  assert.equal(await focusedId(screen), 'server');
});

test('the toggle works before the first state, with an empty list', async (t) => {
  const screen = await screens.open(t, { desktop_state: HOLD });
  await screen.held('desktop_state');
  await screen.click('[data-settings-toggle]');
  await screen.tick(200);
  assert.deepEqual(await drawerState(screen), OPEN);
  assert.deepEqual(await rows(screen), [{ empty: 'Aucun serveur enregistré.' }]);
});

test('server rows: the active one first marked, "Utiliser" on the others, check texts and accessible names', async (t) => {
  const screen = await homeWithDrawer(t);
  assert.deepEqual(await rows(screen), [
    {
      active: true,
      avatar: 'MP',
      name: 'Ministère — production',
      url: 'https://agenda.exemple.fr/',
      check: 'Actif · vérifié il y a 2 min',
      actions: [
        ['✎', 'Modifier', 'Modifier Ministère — production', 'button'],
        ['🗑', 'Retirer', 'Retirer Ministère — production', 'button'],
      ],
    },
    {
      active: false,
      avatar: 'R',
      name: 'Recette',
      url: 'https://recette.exemple.fr/',
      check: 'Vérifié il y a 2 h · 84 ms',
      actions: [
        ['Utiliser', '', null, 'button'],
        ['✎', 'Modifier', 'Modifier Recette', 'button'],
        ['🗑', 'Retirer', 'Retirer Recette', 'button'],
      ],
    },
    {
      active: false,
      avatar: '10',
      name: '127.0.0.1:8443',
      url: 'https://127.0.0.1:8443/',
      check: 'Jamais vérifié',
      actions: [
        ['Utiliser', '', null, 'button'],
        ['✎', 'Modifier', 'Modifier 127.0.0.1:8443', 'button'],
        ['🗑', 'Retirer', 'Retirer 127.0.0.1:8443', 'button'],
      ],
    },
  ]);
});

test('"Utiliser" selects the server, draws the list again and checks it; the drawer stays open', async (t) => {
  const selected = desktopState({ servers: [ACTIVE, RECETTE, BARE], active: RECETTE.url });
  const screen = await homeWithDrawer(t, { select_server: selected });
  screen.mock.replies.desktop_state = selected;
  await screen.click('.vd-srv:nth-child(2) .vd-btn');
  const [call] = await screen.calls('select_server');
  assert.deepEqual(call.args, { url: RECETTE.url });
  await screen.calls('check_active', 2);
  await screen.waitText('[data-active-label]', 'Recette');
  const now = await rows(screen);
  assert.deepEqual(now.map((row) => row.active), [false, true, false]);
  assert.equal(now[1].check, 'Actif · vérifié il y a 2 h');
  assert.deepEqual(await drawerState(screen), OPEN);
});

test('"Utiliser" while the platform is open is refused by the page', async (t) => {
  const screen = await homeWithDrawer(t, { desktop_state: { ...STATE, platform_open: true } });
  await screen.click('.vd-srv:nth-child(2) .vd-btn');
  await screen.waitMessage('Fermez d’abord la fenêtre de la plateforme pour changer de serveur.');
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('select_server'), []);
});

test('a refused choice leaves the list and the view as they were and says why', async (t) => {
  const screen = await homeWithDrawer(t, { select_server: refuse('Serveur inconnu sur ce poste.') });
  const before = await rows(screen);
  await screen.click('.vd-srv:nth-child(3) .vd-btn');
  await screen.waitMessage('Serveur inconnu sur ce poste.');
  assert.deepEqual(await rows(screen), before);
  assert.equal(screen.mock.callsOf('check_active').length, 1);
});

test('edit fills the form with the server’s address and name and focuses the address', async (t) => {
  const screen = await homeWithDrawer(t);
  const cases = [
    [2, RECETTE.url, 'Recette'],
    [3, BARE.url, ''],
  ];
  for (const [nth, url, label] of cases) {
    await screen.page.evaluate(() => document.querySelector('[data-open]').focus());
    await screen.click(`.vd-srv:nth-child(${nth}) [title="Modifier"]`);
    assert.deepEqual(
      await screen.page.evaluate(() => [document.getElementById('server').value, document.querySelector('[data-server-label]').value]),
      [url, label]
    );
    assert.equal(await focusedId(screen), 'server');
  }
  assert.deepEqual(screen.mock.commands().filter((c) => !['module_info', 'desktop_state', 'check_active'].includes(c)), []);
});

test('removal takes two clicks within 3 s; the button returns to idle after 3 s', async (t) => {
  const after = desktopState({ servers: [ACTIVE, BARE] });
  const screen = await homeWithDrawer(t, { remove_server: after });
  screen.mock.replies.desktop_state = after;
  const button = '.vd-srv:nth-child(2) [aria-label="Retirer Recette"]';
  const look = () => screen.page.evaluate((s) => {
    const b = document.querySelector(s);
    return [b.textContent, b.title, b.getAttribute('data-confirm')];
  }, button);
  await screen.click(button);
  assert.deepEqual(await look(), ['?', 'Cliquer de nouveau pour confirmer', '1']);
  await screen.tick(2999);
  assert.deepEqual(await look(), ['?', 'Cliquer de nouveau pour confirmer', '1']);
  await screen.tick(1);
  assert.deepEqual(await look(), ['🗑', 'Retirer', null]);
  await screen.click(button);
  assert.deepEqual(await look(), ['?', 'Cliquer de nouveau pour confirmer', '1']);
  await screen.settle();
  assert.deepEqual(screen.mock.callsOf('remove_server'), []);
  await screen.tick(2000);
  await screen.click(button);
  const [call] = await screen.calls('remove_server');
  assert.deepEqual(call.args, { url: RECETTE.url });
  await screen.until(() => document.querySelectorAll('[data-server-list] .vd-srv').length === 2, undefined, 'two rows');
  await screen.calls('check_active', 2);
  assert.equal(await screen.view(), 'home');
  assert.deepEqual(await drawerState(screen), OPEN);
});

test('removing the only server leaves the empty list and the first-run view', async (t) => {
  const screen = await homeWithDrawer(t, { desktop_state: desktopState({ servers: [ACTIVE] }), remove_server: desktopState() });
  await screen.click('.vd-srv [title="Retirer"]');
  await screen.click('.vd-srv [data-confirm="1"]');
  await screen.waitView('first');
  assert.deepEqual(await rows(screen), [{ empty: 'Aucun serveur enregistré.' }]);
  assert.deepEqual(await drawerState(screen), OPEN);
  assert.equal(screen.mock.callsOf('check_active').length, 1);
});

test('diagnosis lists: pending while the test runs, then the three steps and the summary', async (t) => {
  const cases = [
    { name: 'all good', reply: diagnostic('https://a.fr/'), states: ['ok', 'ok', 'ok'] },
    { name: 'backend down', reply: diagnostic('https://a.fr/', { backend_ok: false }, 'Backend absent.'), states: ['ok', 'ok', 'bad'] },
    { name: 'unreachable', reply: diagnostic('https://a.fr/', { web_ok: false, backend_ok: false, latency_ms: 0 }, 'Injoignable.'), states: ['ok', 'bad', 'skip'] },
    { name: 'address refused', reply: diagnostic('', { address_ok: false, web_ok: false, backend_ok: false, latency_ms: 0 }, EMPTY_ADDRESS), states: ['bad', 'skip', 'skip'] },
    { name: 'call refused', reply: refuse('Commande réservée aux réglages locaux.'), states: ['bad', 'skip', 'skip'], summary: 'Commande réservée aux réglages locaux.' },
  ];
  const screen = await homeWithDrawer(t, { probe_server: HOLD });
  await screen.page.fill('[data-server]', '  a.fr/agenda ');
  for (const row of cases) {
    await screen.click('[data-probe]');
    await screen.held('probe_server');
    assert.deepEqual(await screen.diag('[data-diag]'), { hidden: false, items: diagItems(null) }, row.name);
    assert.equal(await screen.page.evaluate(() => document.querySelector('[data-probe]').disabled), true);
    assert.equal(await screen.page.evaluate(() => document.querySelector('[data-test]').disabled), false, '"Tester" disables only itself');
    screen.mock.release('probe_server', row.reply);
    await screen.until(() => !document.querySelector('[data-probe]').disabled, undefined, 'the button enabled again');
    assert.deepEqual(await screen.diag('[data-diag]'), { hidden: false, items: diagItems(row.states, row.summary ?? row.reply.message) }, row.name);
  }
  assert.ok(screen.mock.callsOf('probe_server').every((call) => call.args.address === '  a.fr/agenda '));
  assert.deepEqual(screen.mock.callsOf('save_server'), []);
});

test('saving from the drawer: both buttons wait, then the fields empty, the list and the home view are drawn, the drawer stays', async (t) => {
  const added = server('https://nouveau.exemple.fr/', { label: 'Nouveau', last_ok: NOW_SECS, last_latency_ms: 12 });
  const saved = desktopState({ servers: [added, ACTIVE, RECETTE, BARE] });
  const screen = await homeWithDrawer(t, { save_server: HOLD });
  await screen.page.fill('[data-server]', 'nouveau.exemple.fr');
  await screen.page.fill('[data-server-label]', 'Nouveau');
  await screen.page.press('[data-server-label]', 'Enter');
  await screen.held('save_server');
  assert.deepEqual(screen.mock.callsOf('save_server')[0].args, { address: 'nouveau.exemple.fr', label: 'Nouveau' });
  assert.deepEqual(await screen.page.evaluate(() => [document.querySelector('[data-probe]').disabled, document.querySelector('[data-test]').disabled]), [true, true]);
  assert.deepEqual((await screen.diag('[data-diag]')).items, diagItems(null));
  screen.mock.replies.desktop_state = saved;
  screen.mock.release('save_server', { diagnostic: diagnostic(added.url), state: saved });
  await screen.waitMessage('Serveur vérifié et enregistré sur ce PC.');
  assert.deepEqual(await screen.page.evaluate(() => [document.getElementById('server').value, document.querySelector('[data-server-label]').value]), ['', '']);
  assert.deepEqual(await screen.page.evaluate(() => [document.querySelector('[data-probe]').disabled, document.querySelector('[data-test]').disabled]), [false, false]);
  assert.equal((await rows(screen))[0].name, 'Nouveau');
  await screen.calls('check_active', 2);
  await screen.waitText('[data-active-label]', 'Nouveau');
  assert.deepEqual((await screen.diag('[data-diag]')).items, diagItems(['ok', 'ok', 'ok'], 'Serveur VORN disponible.'));
  assert.deepEqual(await drawerState(screen), OPEN);
});

test('a failed or refused save changes nothing and keeps the fields', async (t) => {
  const cases = [
    {
      name: 'backend down',
      reply: { diagnostic: diagnostic('https://n.fr/', { backend_ok: false }, 'Backend absent.'), state: desktopState({ servers: [server('https://n.fr/')] }) },
      items: diagItems(['ok', 'ok', 'bad'], 'Backend absent.'),
    },
    { name: 'empty address', reply: refuse(EMPTY_ADDRESS), items: diagItems(['bad', 'skip', 'skip'], EMPTY_ADDRESS) },
  ];
  for (const row of cases) {
    const screen = await homeWithDrawer(t, { save_server: row.reply });
    await screen.page.fill('[data-server-label]', 'Nom');
    const before = await rows(screen);
    await screen.click('[data-test]');
    await screen.until(() => document.querySelectorAll('[data-diag] li').length === 4, undefined, 'the diagnosis');
    assert.deepEqual((await screen.diag('[data-diag]')).items, row.items, row.name);
    assert.equal(await screen.message(), '', row.name);
    assert.equal(await screen.page.evaluate(() => document.querySelector('[data-server-label]').value), 'Nom');
    assert.deepEqual(await screen.page.evaluate(() => [document.querySelector('[data-probe]').disabled, document.querySelector('[data-test]').disabled]), [false, false]);
    // The state is the one before: a refresh of the list shows the same rows.
    await screen.page.evaluate(() => window.showServerSettings());
    assert.deepEqual(await rows(screen), before, row.name);
    assert.equal(screen.mock.callsOf('check_active').length, 1, row.name);
  }
});

test('saving from the drawer while the first-run view shows leads to the home view', async (t) => {
  const saved = desktopState({ servers: [ACTIVE] });
  const screen = await screens.open(t, { desktop_state: desktopState(), save_server: { diagnostic: OK, state: saved }, check_active: OK });
  await screen.waitView('first');
  await screen.click('[data-settings-toggle]');
  await screen.tick(200);
  await screen.page.fill('[data-server]', 'agenda.exemple.fr');
  await screen.click('[data-test]');
  await screen.waitView('home');
  await screen.waitStatus('ok');
  assert.deepEqual(await drawerState(screen), OPEN);
});

test('without a public server built in, the first-run view shows only the institution form', async (t) => {
  for (const openServer of [null, '', '   ']) {
    const screen = await screens.open(t, { desktop_state: desktopState(), module_info: moduleInfo(openServer) });
    await screen.waitView('first');
    await screen.settle();
    assert.equal(await screen.isHidden('[data-mode-tabs]'), true, JSON.stringify(openServer));
    assert.equal(await screen.isHidden('[data-mode-panel="personal"]'), true);
    assert.equal(await screen.isHidden('[data-mode-panel="org"]'), false);
    assert.equal(await screen.shown('[data-first-address]'), true);
  }
});

test('with a public server: the tabs, the personal account chosen, the server named; the tabs switch the panels', async (t) => {
  const screen = await screens.open(t, { desktop_state: desktopState(), module_info: moduleInfo(`${PUBLIC}/`) });
  await screen.waitView('first');
  await screen.until(() => !document.querySelector('[data-mode-tabs]').hidden, undefined, 'the tabs');
  const modes = () =>
    screen.page.evaluate(() => ({
      tabs: Array.from(document.querySelectorAll('[data-mode]')).map((tab) => [tab.getAttribute('data-mode'), tab.getAttribute('aria-selected')]),
      panels: Array.from(document.querySelectorAll('[data-mode-panel]')).map((panel) => [panel.getAttribute('data-mode-panel'), panel.hidden]),
    }));
  assert.deepEqual(await modes(), { tabs: [['personal', 'true'], ['org', 'false']], panels: [['personal', false], ['org', true]] });
  assert.equal(await screen.text('[data-open-host]'), 'comptes.vorn-exemple.fr');
  await screen.click('[data-mode="org"]');
  assert.deepEqual(await modes(), { tabs: [['personal', 'false'], ['org', 'true']], panels: [['personal', true], ['org', false]] });
  await screen.click('[data-mode="personal"]');
  assert.deepEqual(await modes(), { tabs: [['personal', 'true'], ['org', 'false']], panels: [['personal', false], ['org', true]] });
});

// A first-run page with the public server offered.
async function personal(t, replies) {
  const screen = await screens.open(t, { desktop_state: desktopState(), module_info: moduleInfo(PUBLIC), check_active: OK, ...replies });
  await screen.until(() => !document.querySelector('[data-mode-tabs]').hidden, undefined, 'the tabs');
  return screen;
}
const PUBLIC_SAVED = { diagnostic: diagnostic(`${PUBLIC}/`), state: desktopState({ servers: [server(`${PUBLIC}/`, { label: PUBLIC_LABEL })] }) };

test('"Créer mon compte" saves the public server, opens the sign-up and shows the home view', async (t) => {
  const screen = await personal(t, { save_server: HOLD, open_signup: null });
  await screen.click('[data-open-account-go]');
  await screen.held('save_server');
  assert.deepEqual(screen.mock.callsOf('save_server')[0].args, { address: PUBLIC, label: PUBLIC_LABEL });
  assert.deepEqual(
    await screen.page.evaluate(() => [document.querySelector('[data-open-account-go]').disabled, document.querySelector('[data-open-account-login]').disabled]),
    [true, false]
  );
  screen.mock.release('save_server', PUBLIC_SAVED);
  await screen.calls('open_signup');
  await screen.waitView('home');
  await screen.waitMessage('Inscription ouverte : adresse, code reçu par e-mail, puis mot de passe.');
  assert.deepEqual((await screen.diag('[data-open-diag]')).items, diagItems(['ok', 'ok', 'ok'], 'Serveur VORN disponible.'));
  assert.equal(await screen.page.evaluate(() => document.querySelector('[data-open-account-go]').disabled), false);
});

test('a refused sign-up keeps the first-run view with the refusal', async (t) => {
  const screen = await personal(t, { save_server: PUBLIC_SAVED, open_signup: refuse('Inscription non proposée par cette application.') });
  await screen.click('[data-open-account-go]');
  await screen.waitMessage('Inscription non proposée par cette application.');
  assert.equal(await screen.view(), 'first');
  assert.equal(screen.mock.callsOf('check_active').length, 0);
});

test('the personal account’s server failing: the diagnosis and the personal-account message, nothing opened', async (t) => {
  const cases = [
    ['test failed', { diagnostic: diagnostic(`${PUBLIC}/`, { web_ok: false, backend_ok: false }, 'Injoignable.'), state: desktopState() }, diagItems(['ok', 'bad', 'skip'], 'Injoignable.')],
    ['call refused', refuse('Réglages indisponibles.'), diagItems(['bad', 'skip', 'skip'], 'Réglages indisponibles.')],
  ];
  for (const [name, reply, items] of cases) {
    for (const button of ['[data-open-account-go]', '[data-open-account-login]']) {
      const screen = await personal(t, { save_server: reply, open_signup: null, open_platform: null });
      await screen.click(button);
      await screen.waitMessage(PERSONAL_FAILED);
      assert.deepEqual((await screen.diag('[data-open-diag]')).items, items, name);
      assert.equal(await screen.view(), 'first');
      assert.deepEqual([screen.mock.callsOf('open_signup'), screen.mock.callsOf('open_platform')], [[], []], name);
    }
  }
});

test('"J’ai déjà un compte" saves the public server, opens the platform and asks to sign in', async (t) => {
  for (const opening of [null, refuse('Fenêtre indisponible.')]) {
    const screen = await personal(t, { save_server: PUBLIC_SAVED, open_platform: opening });
    await screen.click('[data-open-account-login]');
    const [call] = await screen.calls('open_platform');
    assert.deepEqual(call.args, { target: 'home' });
    await screen.waitMessage('Connectez-vous avec votre adresse e-mail et votre mot de passe.');
    assert.equal(await screen.view(), 'home');
    await screen.calls('check_active');
  }
});

test('the institution form tests and saves the typed server, then opens the platform', async (t) => {
  const saved = desktopState({ servers: [ACTIVE] });
  const screen = await screens.open(t, { desktop_state: desktopState(), save_server: HOLD, open_platform: HOLD, check_active: OK });
  await screen.waitView('first');
  await screen.page.fill('[data-first-address]', ' agenda.exemple.fr ');
  await screen.page.fill('[data-first-label]', 'Ministère — production');
  await screen.click('[data-first-form] [type=submit]');
  await screen.held('save_server');
  assert.deepEqual(screen.mock.callsOf('save_server')[0].args, { address: ' agenda.exemple.fr ', label: 'Ministère — production' });
  assert.equal(await screen.page.evaluate(() => document.querySelector('[data-first-form] [type=submit]').disabled), true);
  screen.mock.release('save_server', { diagnostic: OK, state: saved });
  await screen.held('open_platform');
  assert.equal(await screen.message(), 'Serveur vérifié et enregistré. Ouverture de VORN Agenda…');
  assert.deepEqual(screen.mock.callsOf('open_platform')[0].args, { target: 'home' });
  screen.mock.release('open_platform', null);
  await screen.waitView('home');
  await screen.waitMessage('VORN Agenda ouvert automatiquement. Cette fenêtre reste disponible pour changer de serveur.');
  await screen.calls('check_active');
  assert.equal(await screen.page.evaluate(() => document.querySelector('[data-first-form] [type=submit]').disabled), false);
});

test('the institution form with an empty address shows the shell’s refusal as the diagnosis', async (t) => {
  const screen = await screens.open(t, { desktop_state: desktopState(), save_server: refuse(EMPTY_ADDRESS) });
  await screen.waitView('first');
  await screen.click('[data-first-form] [type=submit]');
  await screen.until(() => document.querySelectorAll('[data-first-diag] li').length === 4, undefined, 'the diagnosis');
  assert.deepEqual(await screen.diag('[data-first-diag]'), { hidden: false, items: diagItems(['bad', 'skip', 'skip'], EMPTY_ADDRESS) });
  assert.deepEqual(screen.mock.callsOf('save_server')[0].args, { address: '', label: '' });
  assert.equal(await screen.message(), '');
  assert.equal(await screen.view(), 'first');
});

test('labels, addresses and messages are shown as text, never as markup', async (t) => {
  const hostile = '<img src=x onerror="window.__ran=1"><b>gras</b>';
  const url = 'https://agenda.exemple.fr/';
  const entry = server(url, { label: hostile, last_ok: NOW_SECS });
  const screen = await screens.open(
    t,
    {
      desktop_state: desktopState({ servers: [entry], auto_open: true }),
      check_active: HOLD,
      module_info: { ...moduleInfo(`${PUBLIC}/<i>x</i>`), pages: [['home', 'Agenda'], ['notes', hostile]] },
      probe_server: diagnostic(hostile, { web_ok: false }, hostile),
    }
  );
  await screen.waitView('splash');
  await screen.held('check_active');
  screen.mock.release('check_active', diagnostic(url, { web_ok: false }, hostile));
  await screen.waitView('home');
  await screen.click('[data-settings-toggle]');
  await screen.tick(200);
  await screen.page.fill('[data-server]', hostile);
  await screen.click('[data-probe]');
  await screen.until(() => document.querySelectorAll('[data-diag] li').length === 4, undefined, 'the diagnosis');
  const shown = await screen.page.evaluate(() => ({
    splash: document.querySelector('[data-splash-host]').textContent,
    label: document.querySelector('[data-active-label]').textContent,
    detail: document.querySelector('[data-status-detail]').textContent,
    tile: document.querySelector('[data-pages] .vd-tile span').textContent,
    row: document.querySelector('.vd-srv strong').textContent,
    removal: document.querySelector('.vd-srv [title="Retirer"]').getAttribute('aria-label'),
    summary: document.querySelector('[data-diag] .is-summary').textContent,
    openHost: document.querySelector('[data-open-host]').textContent,
    images: document.querySelectorAll('img').length,
    bold: document.querySelectorAll('b').length,
    italic: document.querySelectorAll('i').length,
    ran: window.__ran === 1,
  }));
  assert.deepEqual(shown, {
    splash: hostile,
    label: hostile,
    detail: hostile,
    tile: hostile,
    row: hostile,
    removal: `Retirer ${hostile}`,
    summary: hostile,
    openHost: 'comptes.vorn-exemple.fr',
    images: 3,
    bold: 2,
    italic: 2,
    ran: false,
  });
});
