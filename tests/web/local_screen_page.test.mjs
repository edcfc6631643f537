// The local screen's document and style sheet: the tree as served (the page
// script held back), the content security policy it runs under, the views,
// the design tokens in both schemes, the narrow-window layouts, reduced
// motion and the drawer's closed look.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktopState, diagnostic, server, useScreens } from './lib/local_screen.mjs';

const screens = useScreens({ before, after });
const withoutScript = { beforeLoad: (page) => page.route('**/main.js', (route) => route.abort()), allowErrors: true };

// The document as loaded, before any script has touched it.
async function staticPage(t, options = {}) {
  const screen = await screens.open(t, {}, { ...withoutScript, ...options });
  assert.equal(await screen.view(), 'loading');
  return screen;
}

test('head and scripts: one style sheet, one plain script at the very end, nothing inline', async (t) => {
  const screen = await staticPage(t);
  const head = await screen.page.evaluate(() => ({
    lang: document.documentElement.lang,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name=viewport]').content,
    title: document.title,
    sheets: Array.from(document.querySelectorAll('link')).map((link) => [link.rel, link.getAttribute('href')]),
    styles: document.querySelectorAll('style').length,
    styleAttributes: document.querySelectorAll('[style]').length,
    handlers: Array.from(document.querySelectorAll('*')).filter((e) => Array.from(e.attributes).some((a) => a.name.startsWith('on'))).length,
    scripts: Array.from(document.scripts).map((s) => [s.getAttribute('src'), s.defer, s.async, s.type, s.textContent.trim()]),
    scriptLast: document.body.lastElementChild === document.scripts[0],
  }));
  assert.deepEqual(head, {
    lang: 'fr',
    charset: 'UTF-8',
    viewport: 'width=device-width,initial-scale=1',
    title: 'VORN Agenda',
    sheets: [['stylesheet', 'styles.css']],
    styles: 0,
    styleAttributes: 0,
    handlers: 0,
    scripts: [['main.js', false, false, '', '']],
    scriptLast: true,
  });
});

// [selector, expected text content (whitespace collapsed) or null, attributes]
const TREE = [
  ['body', null, { 'data-view': 'loading' }],
  ['.vd-app > aside.vd-brand', null, { 'aria-label': 'VORN Agenda' }],
  ['.vd-brand__logo img', '', { src: 'assets/app-icon.png', alt: '' }],
  ['.vd-brand__logo strong', 'VORN Agenda', { role: 'heading', 'aria-level': '1' }],
  ['.vd-brand__logo small', 'L’agenda et les audiences de votre institution', {}],
  ['.vd-brand__points li:nth-child(1)', '● Votre agenda Mois, semaine ou liste ; le vôtre ou celui qu’on vous a confié, avec les réunions Orvia, congés et missions déjà connus.', {}],
  ['.vd-brand__points li:nth-child(2)', '✎ Préparer les audiences L’assistant enregistre les demandes, planifie et prévient ; les règles d’accueil du secrétariat s’appliquent.', {}],
  ['.vd-brand__points li:nth-child(3)', '➜ Recevoir Le responsable voit sa journée, confirme, reporte ou décline depuis « Mes audiences ».', {}],
  ['.vd-brand__points li:nth-child(4)', '☁ Notes et tableau Notes, cases à cocher, étiquettes ; indicateurs de l’emploi du temps et des audiences.', {}],
  ['.vd-brand__foot img', '', { src: 'assets/talvenor.png', alt: 'Talvenor' }],
  ['.vd-brand__foot [data-version]', 'v—', {}],
  ['.vd-app > main.vd-main > header.vd-top > span.vd-net[data-net]', 'Réseau…', {}],
  ['[data-net] > i', '', {}],
  ['.vd-top > [data-settings-toggle]', 'Serveurs', { class: 'vd-btn is-ghost', type: 'button', 'aria-controls': 'server-settings', 'aria-expanded': 'false' }],
  ['section.vd-panel.vd-splash[data-panel="splash"]', null, { 'aria-live': 'polite' }],
  ['.vd-splash .vd-ring', '', { 'aria-hidden': 'true' }],
  ['.vd-ring img', '', { src: 'assets/app-icon.png', alt: '' }],
  ['.vd-splash h1', 'Connexion à votre serveur…', {}],
  ['[data-splash-host]', 'votre serveur', {}],
  ['[data-splash-step]', 'Vérification du Web et du Backend', {}],
  ['[data-cancel-auto]', 'Rester sur cet écran', { class: 'vd-btn is-ghost', type: 'button' }],
  ['section.vd-panel[data-panel="first"] > .vd-kicker', 'BIENVENUE', {}],
  ['[data-panel="first"] h1', 'Comment voulez-vous utiliser VORN Agenda ?', {}],
  ['[data-panel="first"] .vd-lead', 'Seul, avec votre adresse e-mail — ou avec le compte de votre entreprise ou institution.', {}],
  ['.vd-choice[data-mode-tabs]', null, { role: 'tablist', 'aria-label': 'Type de compte', hidden: '' }],
  ['[data-mode="personal"]', '👤 Compte personnel Gmail, Outlook, Yahoo ou adresse pro', { role: 'tab', id: 'vd-tab-personal', 'aria-selected': 'true', 'aria-controls': 'vd-mode-personal', tabindex: '0', type: 'button' }],
  ['[data-mode="org"]', '🏢 Mon entreprise Serveur de votre institution', { role: 'tab', id: 'vd-tab-org', 'aria-selected': 'false', 'aria-controls': 'vd-mode-org', tabindex: '-1', type: 'button' }],
  ['[data-mode="personal"] [aria-hidden="true"]', '👤', {}],
  ['[data-mode="org"] [aria-hidden="true"]', '🏢', {}],
  ['.vd-mode[data-mode-panel="personal"]', null, { id: 'vd-mode-personal', role: 'tabpanel', 'aria-labelledby': 'vd-tab-personal', hidden: '' }],
  ['ol.vd-steps', 'Votre adresse e-mail Le code reçu par e-mail Votre mot de passe', { 'aria-label': 'Les trois temps de l’inscription' }],
  ['[data-mode-panel="personal"] .vd-form__row [data-open-account-go]', 'Créer mon compte', { type: 'button', class: 'vd-btn' }],
  ['[data-open-account-login]', 'J’ai déjà un compte — me connecter', { type: 'button', class: 'vd-btn is-ghost' }],
  ['ol.vd-diag[data-open-diag]', '', { hidden: '' }],
  ['[data-mode-panel="personal"] .vd-note', 'Le compte personnel ouvre les outils du bureau et Orvia, jamais les modules d’une entreprise. Serveur : —.', {}],
  ['[data-open-host]', '—', {}],
  ['.vd-mode[data-mode-panel="org"]', null, { id: 'vd-mode-org', role: 'tabpanel', 'aria-labelledby': 'vd-tab-org', hidden: null }],
  ['form.vd-form[data-first-form]', null, { novalidate: '' }],
  ['[data-first-form] label:nth-of-type(1)', 'Adresse du serveur', {}],
  ['[data-first-form] label:nth-of-type(2)', 'Nom affiché (facultatif)', {}],
  ['[data-first-form] label:nth-of-type(2) em', '(facultatif)', {}],
  ['[data-first-form] [type="submit"]', 'Tester et enregistrer', {}],
  ['ol.vd-diag[data-first-diag]', '', { hidden: '' }],
  ['[data-mode-panel="org"] .vd-note', 'Adresse communiquée par votre administrateur. Vous vous connectez ensuite avec le compte de votre institution.', {}],
  ['section.vd-panel[data-panel="home"] > .vd-kicker', 'SERVEUR ACTIF', {}],
  ['.vd-server .vd-server__avatar[data-active-initials]', 'V', {}],
  ['.vd-server [data-active-label]', '—', {}],
  ['.vd-server [data-active-host]', '—', {}],
  ['.vd-status', 'Vérification de la connexion… Réessayer', { 'data-status': 'checking', role: 'status', 'aria-live': 'polite' }],
  ['.vd-status > i', '', {}],
  ['.vd-status strong[data-status-title]', 'Vérification de la connexion…', {}],
  ['.vd-status small[data-status-detail]', '', {}],
  ['.vd-status [data-recheck]', 'Réessayer', { class: 'vd-btn is-small is-ghost', type: 'button' }],
  ['.vd-actions > [data-open]', 'Ouvrir VORN Agenda⌘O', { class: 'vd-btn is-large', type: 'button' }],
  ['[data-open] > span', 'Ouvrir VORN Agenda', {}],
  ['[data-open] > kbd', '⌘O', {}],
  ['.vd-actions > .vd-actions__pages[data-pages]', '', {}],
  ['.vd-offline[data-offline-hint]', null, { hidden: '' }],
  ['[data-offline-hint] > strong', 'Le serveur ne répond pas.', {}],
  ['[data-offline-hint] > p', 'Vous pouvez consulter la dernière copie des écrans déjà ouverts et prendre des notes : elles partiront au retour du serveur. Nouvelle tentative automatique .', {}],
  ['[data-offline-hint] > p > span[data-retry-sentence]', 'Nouvelle tentative automatique .', { hidden: '' }],
  ['[data-retry-sentence] > [data-retry-in]', '', {}],
  ['[data-open-offline]', 'Consulter hors connexion', { class: 'vd-btn is-small', type: 'button' }],
  ['small[data-offline-never]', 'Ouvrez d’abord VORN Agenda une fois avec la connexion sur ce PC pour y préparer la consultation hors connexion.', { hidden: '' }],
  ['label.vd-switch', 'Ouvrir automatiquement VORN Agenda au démarrage', {}],
  ['.vd-switch > input[data-auto-open]', '', { type: 'checkbox' }],
  ['.vd-switch > input + span', '', {}],
  ['details.vd-help', null, { open: null }],
  ['.vd-help summary', 'À propos de cette application', {}],
  ['.vd-help p:nth-of-type(1)', 'VORN Agenda est l’application dédiée de la plateforme VORN pour l’agenda, les notes et les audiences, sans le tableau de bord ni le paramétrage du reste de la plateforme. Les Outils du bureau et VORN Cloud s’ouvrent dans l’application ; les autres écrans VORN s’ouvrent dans votre navigateur (menu Agenda › Ouvrir la plateforme VORN complète).', {}],
  ['.vd-help p:nth-of-type(1) b', 'Agenda › Ouvrir la plateforme VORN complète', {}],
  ['.vd-help p:nth-of-type(2)', 'Vous vous connectez avec votre compte VORN habituel ; aucun identifiant n’est conservé par l’application.', {}],
  ['.vd-main > p.vd-message[data-result]', '', { role: 'status', 'aria-live': 'polite' }],
  ['body > div.vd-backdrop[data-drawer-close]', '', { hidden: '' }],
  ['body > div.vd-drawer#server-settings', null, { role: 'dialog', 'aria-modal': 'true', 'aria-hidden': 'true', 'aria-labelledby': 'vd-drawer-title', tabindex: '-1' }],
  ['.vd-drawer small.vd-kicker', 'CONNEXION', {}],
  ['.vd-drawer h2#vd-drawer-title', 'Serveurs VORN', {}],
  ['.vd-drawer button.vd-icon[data-drawer-close]', '✕', { 'aria-label': 'Fermer', type: 'button' }],
  ['.vd-drawer__body h3:nth-of-type(1)', 'Serveurs enregistrés sur ce PC', {}],
  ['.vd-drawer__body .vd-servers[data-server-list]', '', {}],
  ['.vd-drawer__body h3:nth-of-type(2)', 'Ajouter ou mettre à jour un serveur', {}],
  ['form.vd-form[data-server-form]', null, { novalidate: '' }],
  ['[data-server-form] label:nth-of-type(1)', 'Adresse du serveur', {}],
  ['[data-server-form] label:nth-of-type(2)', 'Nom affiché (facultatif)', {}],
  ['[data-server-form] [data-probe]', 'Tester', { class: 'vd-btn is-ghost', type: 'button' }],
  ['[data-server-form] [data-test]', 'Tester et enregistrer', { class: 'vd-btn', type: 'submit' }],
  ['.vd-drawer ol.vd-diag[data-diag]', '', { hidden: '' }],
  ['.vd-drawer__body .vd-note', 'Seule l’adresse publique du serveur est conservée sur ce PC, jamais vos identifiants. Les adresses doivent être en HTTPS.', {}],
];

test('the document tree: regions, hooks, static texts and attributes', async (t) => {
  const screen = await staticPage(t);
  for (const [selector, text, attributes] of TREE) {
    const found = await screen.page.evaluate(
      ([s, names]) => {
        const all = document.querySelectorAll(s);
        if (all.length !== 1) return { count: all.length };
        const element = all[0];
        return {
          count: 1,
          text: element.textContent.replace(/\s+/g, ' ').trim(),
          attributes: Object.fromEntries(names.map((name) => [name, element.getAttribute(name)])),
        };
      },
      [selector, Object.keys(attributes)]
    );
    assert.equal(found.count, 1, `${selector}: one element`);
    if (text !== null) assert.equal(found.text, text, selector);
    assert.deepEqual(found.attributes, attributes, selector);
  }
});

test('the form fields', async (t) => {
  const screen = await staticPage(t);
  const fields = await screen.page.evaluate(() =>
    Array.from(document.querySelectorAll('input')).map((input) => {
      const hook = Array.from(input.attributes).find((a) => a.name.startsWith('data-')).name;
      return {
        hook,
        id: input.id,
        type: input.getAttribute('type'),
        inputmode: input.getAttribute('inputmode'),
        autocomplete: input.getAttribute('autocomplete'),
        required: input.required,
        maxlength: input.getAttribute('maxlength'),
        placeholder: input.getAttribute('placeholder'),
        inLabel: input.parentElement.tagName,
      };
    })
  );
  const address = { inputmode: 'url', autocomplete: 'url', required: true, maxlength: null, type: 'url', inLabel: 'LABEL' };
  const name = { inputmode: null, autocomplete: null, required: false, maxlength: '60', type: 'text', inLabel: 'LABEL' };
  const example = fields.find((f) => f.hook === 'data-first-address').placeholder;
  assert.match(example, /^https:\/\/[a-z0-9.-]+\.[a-z]+$/);
  assert.deepEqual(fields, [
    { hook: 'data-first-address', id: '', placeholder: example, ...address },
    { hook: 'data-first-label', id: '', placeholder: 'Ex. Ministère — production', ...name },
    { hook: 'data-auto-open', id: '', type: 'checkbox', inputmode: null, autocomplete: null, required: false, maxlength: null, placeholder: null, inLabel: 'LABEL' },
    { hook: 'data-server', id: 'server', placeholder: example, ...address },
    { hook: 'data-server-label', id: '', placeholder: 'Ex. Siège — production', ...name },
  ]);
  // Every button but the two submit buttons is a plain button.
  const types = await screen.page.evaluate(() => Array.from(document.querySelectorAll('button')).map((b) => b.getAttribute('type')));
  assert.equal(types.filter((type) => type === 'submit').length, 2);
  assert.ok(types.every((type) => type === 'button' || type === 'submit'));
});

test('the pictures: the icon and the logo as shown, the mark served', async (t) => {
  const screen = await staticPage(t);
  const sizes = await screen.page.evaluate(() =>
    Promise.all(
      ['assets/app-icon.png', 'assets/vorn-mark.png', 'assets/talvenor.png'].map(
        (src) =>
          new Promise((resolve) => {
            const image = new Image();
            image.onload = () => resolve([src, image.naturalWidth, image.naturalHeight]);
            image.onerror = () => resolve([src, 0, 0]);
            image.src = src;
          })
      )
    )
  );
  assert.deepEqual(sizes, [
    ['assets/app-icon.png', 256, 256],
    ['assets/vorn-mark.png', 256, 256],
    ['assets/talvenor.png', 504, 360],
  ]);
});

test('each view shows its own panel only; "loading" shows none but the frame', async (t) => {
  const screen = await staticPage(t);
  const PANELS = ['splash', 'first', 'home'];
  for (const view of ['loading', ...PANELS]) {
    await screen.page.evaluate((v) => document.body.setAttribute('data-view', v), view);
    for (const panel of PANELS) {
      assert.equal(await screen.shown(`[data-panel="${panel}"]`), panel === view, `${panel} in ${view}`);
    }
    for (const frame of ['.vd-brand', '.vd-top', '[data-result]']) {
      assert.equal(await screen.page.evaluate((s) => getComputedStyle(document.querySelector(s)).display !== 'none', frame), true, `${frame} in ${view}`);
    }
  }
  // The hidden attribute wins over any display rule.
  await screen.page.evaluate(() => {
    document.body.setAttribute('data-view', 'home');
    document.querySelector('[data-panel="home"]').hidden = true;
  });
  assert.equal(await screen.shown('[data-panel="home"]'), false);
});

test('the page runs under the shell’s policy and asks for nothing but its own files', async (t) => {
  const first = screens.site().requests.length;
  const screen = await screens.open(t, { desktop_state: desktopState({ servers: [server('https://a.exemple.fr/')] }), check_active: diagnostic('https://a.exemple.fr/') }, { allowErrors: true });
  await screen.waitStatus('ok');
  const requested = screens.site().requests.slice(first).filter((path) => path !== '/favicon.ico');
  assert.deepEqual(
    [...new Set(requested)].sort(),
    ['/assets/app-icon.png', '/assets/talvenor.png', '/index.html', '/main.js', '/styles.css']
  );
  assert.deepEqual(screen.violations, []);
  assert.deepEqual(screen.errors, []);
  const ran = await screen.page.evaluate(
    () =>
      new Promise((resolve) => {
        const script = document.createElement('script');
        script.textContent = 'window.__inline = 1;';
        document.head.appendChild(script);
        const image = document.createElement('img');
        image.setAttribute('onerror', 'window.__handler = 1;');
        image.src = 'data:,x';
        document.body.appendChild(image);
        // The page's timers are under the test's clock: answer from the error event itself,
        // which comes after the attribute handler would have run.
        image.addEventListener('error', () => resolve([window.__inline, window.__handler]));
      })
  );
  assert.deepEqual(ran, [undefined, undefined]);
  assert.ok(screen.violations.includes('script-src-elem') || screen.violations.includes('script-src'), screen.violations.join());
});

test('the page script defines no global name but the two page functions', async (t) => {
  const names = async (options) => {
    const screen = await screens.open(t, { desktop_state: desktopState() }, options);
    await screen.settle();
    return screen.page.evaluate(() => Object.getOwnPropertyNames(window));
  };
  const without = new Set(await names(withoutScript));
  const added = (await names({})).filter((name) => !without.has(name));
  assert.deepEqual(added.sort(), ['refreshDesktopState', 'showServerSettings']);
});

// ---- Styles ----

const TOKENS = {
  '--vd-primary': ['#3874ff', '#5e91f2'],
  '--vd-primary-soft': ['#e5edff', '#1b2a4d'],
  '--vd-night': ['#0b2854', '#0b2854'],
  '--vd-text': ['#31374a', '#cbd0dd'],
  '--vd-strong': ['#141824', '#eff2f6'],
  '--vd-muted': ['#6e7891', '#9fa6bc'],
  '--vd-bg': ['#f5f7fa', '#0f111a'],
  '--vd-surface': ['#fff', '#141824'],
  '--vd-border': ['#e3e6ed', '#31374a'],
  '--vd-field': ['#cbd0dd', '#3e465b'],
  '--vd-ok': ['#25b003', '#25b003'],
  '--vd-ok-soft': ['#d9fbd0', '#18331a'],
  '--vd-warn': ['#e5780b', '#e5780b'],
  '--vd-warn-soft': ['#fff2d9', '#3a2a10'],
  '--vd-bad': ['#ed2000', '#ed2000'],
  '--vd-bad-soft': ['#ffe0db', '#3d1712'],
};

const look = (screen) =>
  screen.page.evaluate((names) => {
    const root = getComputedStyle(document.documentElement);
    const style = (s) => getComputedStyle(document.querySelector(s));
    return {
      tokens: Object.fromEntries(names.map((name) => [name, root.getPropertyValue(name).trim()])),
      page: [root.color, root.backgroundColor, root.fontFamily],
      brand: [style('.vd-brand').backgroundImage, style('.vd-brand').backgroundColor, style('.vd-brand').color],
      avatar: [style('.vd-server__avatar').backgroundImage, style('.vd-server__avatar').color, style('.vd-server__avatar').fontWeight],
    };
  }, Object.keys(TOKENS));

test('design tokens in the light and the dark scheme; the brand column and the avatars stay the same', async (t) => {
  const light = await look(await staticPage(t, { colorScheme: 'light' }));
  const dark = await look(await staticPage(t, { colorScheme: 'dark' }));
  for (const [name, [lightValue, darkValue]] of Object.entries(TOKENS)) {
    assert.equal(light.tokens[name], lightValue, `${name} light`);
    assert.equal(dark.tokens[name], darkValue, `${name} dark`);
  }
  assert.deepEqual(light.page, ['rgb(49, 55, 74)', 'rgb(245, 247, 250)', '"Nunito Sans", -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Arial, sans-serif']);
  assert.deepEqual(dark.page.slice(0, 2), ['rgb(203, 208, 221)', 'rgb(15, 17, 26)']);
  assert.deepEqual(dark.brand, light.brand);
  assert.deepEqual(dark.avatar, light.avatar);
  assert.equal(light.brand[1], 'rgb(11, 40, 84)');
  assert.match(light.brand[0], /radial-gradient\(120% 80% at 0px 0px, rgb\(56, 116, 255\).*radial-gradient\(90% 70% at 100% 100%, rgb\(111, 66, 193\)/);
  assert.deepEqual(light.avatar, ['linear-gradient(135deg, rgb(56, 116, 255), rgb(111, 66, 193))', 'rgb(255, 255, 255)', '800']);
});

// The layout at one width: what shows and how many columns the grids have.
const layout = (screen) =>
  screen.page.evaluate(() => {
    const columns = (s) => getComputedStyle(document.querySelector(s)).gridTemplateColumns.split(' ').length;
    const shown = (s) => document.querySelector(s).getClientRects().length > 0;
    const brand = document.querySelector('.vd-brand');
    const main = document.querySelector('.vd-main');
    return {
      app: columns('.vd-app'),
      brandDirection: getComputedStyle(brand).flexDirection,
      brandBesideMain: brand.getBoundingClientRect().right <= main.getBoundingClientRect().left,
      points: shown('.vd-brand__points'),
      version: shown('[data-version]'),
      tabs: columns('.vd-choice'),
      steps: columns('.vd-steps'),
      actions: columns('.vd-actions'),
      drawerWidth: document.getElementById('server-settings').getBoundingClientRect().width,
      pageWidth: document.documentElement.scrollWidth,
    };
  });

test('narrow windows: one column at 760 px, single-column tabs and steps at 620 px, home actions at 480 px', async (t) => {
  const cases = [
    { width: 980, app: 2, brandDirection: 'column', brandBesideMain: true, points: true, version: true, tabs: 2, steps: 3, actions: 2, drawerWidth: 460 },
    { width: 761, app: 2, brandDirection: 'column', brandBesideMain: true, points: true, version: true, tabs: 2, steps: 3, actions: 2, drawerWidth: 460 },
    { width: 760, app: 1, brandDirection: 'row', brandBesideMain: false, points: false, version: false, tabs: 2, steps: 3, actions: 2, drawerWidth: 460 },
    { width: 620, app: 1, brandDirection: 'row', brandBesideMain: false, points: false, version: false, tabs: 1, steps: 1, actions: 2, drawerWidth: 460 },
    { width: 480, app: 1, brandDirection: 'row', brandBesideMain: false, points: false, version: false, tabs: 1, steps: 1, actions: 1, drawerWidth: 460 },
    { width: 420, app: 1, brandDirection: 'row', brandBesideMain: false, points: false, version: false, tabs: 1, steps: 1, actions: 1, drawerWidth: 420 },
  ];
  for (const { width, ...expected } of cases) {
    const screen = await staticPage(t, { viewport: { width, height: 680 } });
    await screen.page.evaluate(() => {
      document.body.setAttribute('data-view', 'first');
      document.querySelector('[data-mode-tabs]').hidden = false;
      document.querySelector('[data-mode-panel="personal"]').hidden = false;
    });
    assert.deepEqual(await layout(screen), { ...expected, pageWidth: width }, `${width} px`);
  }
});

test('tiles at 980 px sit in columns of at least 180 px; at 420 px in one column', async (t) => {
  for (const [width, columns] of [[980, 2], [420, 1]]) {
    const screen = await screens.open(t, { desktop_state: desktopState({ servers: [server('https://a.exemple.fr/')] }), check_active: diagnostic('https://a.exemple.fr/') }, { viewport: { width, height: 680 } });
    await screen.until(() => document.querySelectorAll('.vd-tile').length === 7, undefined, 'tiles');
    const tiles = await screen.page.evaluate(() => Array.from(document.querySelectorAll('.vd-tile')).map((tile) => Math.round(tile.getBoundingClientRect().left)));
    assert.equal(new Set(tiles).size, columns, `${width} px`);
    const smallest = await screen.page.evaluate(() => Math.min(...Array.from(document.querySelectorAll('.vd-tile')).map((tile) => tile.getBoundingClientRect().width)));
    assert.ok(smallest >= 180, `${width} px: ${smallest}`);
  }
});

test('a long address without spaces wraps inside its column', async (t) => {
  const long = `https://${'tres-long-nom-de-serveur'.repeat(8)}.exemple.fr/`;
  for (const width of [980, 420]) {
    const screen = await screens.open(
      t,
      { desktop_state: desktopState({ servers: [server(long)] }), check_active: diagnostic(long), probe_server: diagnostic(long, { web_ok: false }, long) },
      { viewport: { width, height: 680 } }
    );
    await screen.waitStatus('ok');
    await screen.click('[data-settings-toggle]');
    await screen.tick(200);
    await screen.page.evaluate((text) => {
      document.querySelector('[data-result]').textContent = text;
    }, long);
    const widths = await screen.page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      drawer: document.querySelector('.vd-drawer__body').scrollWidth <= document.querySelector('.vd-drawer__body').clientWidth,
      host: document.querySelector('[data-active-host]').getBoundingClientRect().right <= document.querySelector('.vd-main').getBoundingClientRect().right,
      label: document.querySelector('[data-active-label]').getBoundingClientRect().right <= document.querySelector('.vd-main').getBoundingClientRect().right,
      message: document.querySelector('[data-result]').getBoundingClientRect().right <= document.querySelector('.vd-main').getBoundingClientRect().right,
    }));
    assert.deepEqual(widths, { page: width, drawer: true, host: true, label: true, message: true }, `${width} px`);
  }
});

test('"Réessayer" is not displayed while the status is "ok"; the dot follows the status', async (t) => {
  const screen = await staticPage(t);
  await screen.page.evaluate(() => document.body.setAttribute('data-view', 'home'));
  const cases = [
    ['checking', true, 'rgb(56, 116, 255)', 'vd-pulse'],
    ['ok', false, 'rgb(37, 176, 3)', 'none'],
    ['degraded', true, 'rgb(229, 120, 11)', 'none'],
    ['down', true, 'rgb(237, 32, 0)', 'none'],
  ];
  for (const [kind, button, dot, animation] of cases) {
    const shown = await screen.page.evaluate((k) => {
      document.querySelector('.vd-status').setAttribute('data-status', k);
      const style = getComputedStyle(document.querySelector('.vd-status > i'));
      return [document.querySelector('[data-recheck]').getClientRects().length > 0, style.backgroundColor, style.animationName];
    }, kind);
    assert.deepEqual(shown, [button, dot, animation], kind);
  }
});

test('the closed drawer is out of view, invisible and without shadow; open, it is in place', async (t) => {
  const screen = await staticPage(t);
  const drawer = () =>
    screen.page.evaluate(() => {
      const element = document.getElementById('server-settings');
      const style = getComputedStyle(element);
      return { visibility: style.visibility, shadow: style.boxShadow, left: Math.round(element.getBoundingClientRect().left), zIndex: style.zIndex };
    });
  assert.deepEqual(await drawer(), { visibility: 'hidden', shadow: 'none', left: 980 + 23, zIndex: '21' });
  await screen.page.evaluate(() => document.getElementById('server-settings').classList.add('is-open'));
  await screen.until(() => document.getElementById('server-settings').getAnimations().length === 0, undefined, 'the slide in');
  assert.deepEqual(await drawer(), { visibility: 'visible', shadow: 'rgba(11, 40, 84, 0.2) -24px 0px 60px 0px', left: 520, zIndex: '21' });
  // Closing: still visible while it slides out, hidden once the slide has ended.
  // Read in the same task as the class change, so a slow machine cannot let the slide end first.
  const closing = await screen.page.evaluate(() => {
    const element = document.getElementById('server-settings');
    element.classList.remove('is-open');
    return { visibility: getComputedStyle(element).visibility, sliding: element.getAnimations().length > 0 };
  });
  assert.deepEqual(closing, { visibility: 'visible', sliding: true });
  await screen.until(() => document.getElementById('server-settings').getAnimations().length === 0, undefined, 'the slide out');
  assert.deepEqual(await drawer(), { visibility: 'hidden', shadow: 'none', left: 980 + 23, zIndex: '21' });
  assert.equal(await screen.page.evaluate(() => getComputedStyle(document.querySelector('.vd-backdrop')).zIndex), '20');
});

test('reduced motion: the ring turns once in 3 s and panels appear without animation', async (t) => {
  const motion = async (reducedMotion) => {
    const screen = await staticPage(t, { reducedMotion });
    return screen.page.evaluate(() => {
      document.body.setAttribute('data-view', 'splash');
      const ring = getComputedStyle(document.querySelector('.vd-ring'), '::before');
      const panel = getComputedStyle(document.querySelector('[data-panel="splash"]'));
      const drawer = getComputedStyle(document.getElementById('server-settings'));
      return { ring: [ring.animationName, ring.animationDuration], panel: panel.animationName, drawer: drawer.transitionDuration };
    });
  };
  assert.deepEqual(await motion('no-preference'), { ring: ['vd-spin', '1s'], panel: 'vd-appear', drawer: '0.25s, 0.25s, 0s' });
  assert.deepEqual(await motion('reduce'), { ring: ['vd-spin', '3s'], panel: 'none', drawer: '0.25s, 0.25s, 0s' });
});
