// Screenshots of the local screen for a look by eye (not a test):
//   node screenshots.mjs [output folder, default /tmp/vorn-local-screen]
// The four views at the local window's first size (980 × 680), the home view
// at its smallest width (420 px), a failing server and the open drawer, each
// in the light and the dark scheme.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  HOLD,
  InvokeMock,
  NOW_SECS,
  desktopState,
  diagnostic,
  moduleInfo,
  openScreen,
  server,
  sleep,
  startServer,
} from './lib/local_screen.mjs';
import { launchBrowser } from './lib/browser.mjs';

const out = process.argv[2] ?? '/tmp/vorn-local-screen';
const ACTIVE = server('https://agenda.ministere-exemple.fr/', {
  label: 'Ministère — production',
  last_ok: NOW_SECS - 17 * 60,
  last_opened: NOW_SECS - 3600,
});
const OTHERS = [
  server('https://recette.ministere-exemple.fr/', { label: 'Ministère — recette', last_ok: NOW_SECS - 3 * 86400, last_latency_ms: 84 }),
  server('https://127.0.0.1:8443/', { label: '' }),
];
const HOME = desktopState({ servers: [ACTIVE, ...OTHERS], active: ACTIVE.url });

const SHOTS = [
  { name: 'loading', replies: {}, blockScript: true },
  { name: 'splash', replies: { desktop_state: { ...HOME, auto_open: true }, check_active: HOLD } },
  { name: 'first', replies: { desktop_state: desktopState(), module_info: moduleInfo('https://comptes.vorn-exemple.fr') } },
  { name: 'first-institution', replies: { desktop_state: desktopState(), module_info: moduleInfo(null) } },
  { name: 'home', replies: { desktop_state: HOME, check_active: diagnostic(ACTIVE.url) } },
  {
    name: 'home-down',
    replies: {
      desktop_state: desktopState({ servers: [{ ...ACTIVE, last_opened: 0 }, ...OTHERS] }),
      check_active: diagnostic(ACTIVE.url, { web_ok: false, backend_ok: false, latency_ms: 0 }, 'Le serveur ne répond pas (délai dépassé).'),
    },
  },
  {
    name: 'drawer',
    replies: {
      desktop_state: HOME,
      check_active: diagnostic(ACTIVE.url),
      probe_server: diagnostic('https://agenda.autre-exemple.fr/', { backend_ok: false }, 'Le service de données (Backend) ne répond pas.'),
    },
    drawer: true,
  },
];

await mkdir(out, { recursive: true });
const site = await startServer();
const browser = await launchBrowser();
try {
  for (const colorScheme of ['light', 'dark']) {
    for (const shot of SHOTS) {
      const widths = shot.name === 'home' ? [980, 420] : [980];
      for (const width of widths) {
        const mock = new InvokeMock({ module_info: moduleInfo(), ...shot.replies });
        const screen = await openScreen(browser, site, mock, {
          viewport: { width, height: 680 },
          colorScheme,
          beforeLoad: shot.blockScript ? (page) => page.route('**/main.js', (route) => route.abort()) : undefined,
        });
        await screen.settle();
        if (shot.drawer) {
          await screen.click('[data-settings-toggle]');
          await screen.tick(200);
          await screen.page.fill('[data-server]', 'agenda.autre-exemple.fr');
          await screen.click('[data-probe]');
          await screen.settle();
        }
        await sleep(500); // the panel's fade-in and the drawer's slide run on real time
        const file = path.join(out, `${shot.name}-${width}-${colorScheme}.png`);
        await screen.page.screenshot({ path: file, fullPage: width < 980 });
        console.log(file);
        await screen.close();
      }
    }
  }
} finally {
  await browser.close();
  await site.close();
}
