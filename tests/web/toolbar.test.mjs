// The platform toolbar script in headless Chromium, injected before the
// page's own scripts as the shell does, on pages served from a fake origin.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { useBrowser } from './lib/browser.mjs';

const ORIGIN = 'https://platform.test';
const ROUTE = '/__vorn_desktop_server_settings__';
const PILL_STYLE =
  'position:fixed;right:12px;bottom:12px;z-index:2000;border:1px solid #cbd0dd;border-radius:20px;' +
  'padding:6px 12px;color:#0b2545;background:#fff;font:600 12px system-ui;text-decoration:none';
const SHELL_OBJECT =
  'window.VORNDesktopShell=Object.freeze({version:"1.0.0",os:"windows",settingsRoute:"/__vorn_desktop_server_settings__"});\n';

const toolbar = await readFile(new URL('../../src/platform-toolbar.js', import.meta.url), 'utf8');
const browser = useBrowser({ before, after });

// Opens `html` at ORIGIN + path with `prelude` (default: the shell's page
// additions) injected first, sent with the response `headers`.
async function openPage(html, { prelude = SHELL_OBJECT + toolbar, contentType = 'text/html; charset=utf-8', path = '/agenda/', headers = {} } = {}) {
  const page = await browser().newPage({ viewport: { width: 800, height: 600 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // A declaration that the page's policy refuses is reported on the console.
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.route(`${ORIGIN}/**`, (route) => route.fulfill({ status: 200, contentType, headers, body: html }));
  if (prelude) await page.addInitScript({ content: prelude });
  await page.goto(ORIGIN + path, { waitUntil: 'load' });
  return { page, errors };
}

const linkInfo = (page) =>
  page.evaluate(() => {
    const links = document.querySelectorAll('#vorn-desktop-server');
    const link = links[0];
    if (!link) return { count: 0 };
    return {
      count: links.length,
      text: link.textContent,
      href: link.href,
      rawHref: link.getAttribute('href'),
      style: link.getAttribute('style'),
      styleObject: link.style.cssText,
      className: link.className,
      parentId: link.parentElement.id,
      nextId: link.nextElementSibling ? link.nextElementSibling.id : null,
      isLastOfBody: link === document.body.lastElementChild,
    };
  });

test('inside the account menu the link stands before the panel’s last element', async () => {
  const { page, errors } = await openPage(
    '<body><div id="panel" class="vorn-app__menu-panel"><a id="a">Profil</a><a id="b">Aide</a><a id="c">Déconnexion</a></div></body>'
  );
  const info = await linkInfo(page);
  assert.equal(info.count, 1);
  assert.equal(info.text, 'Connexion serveur…');
  assert.equal(info.href, ORIGIN + ROUTE);
  assert.equal(info.parentId, 'panel');
  assert.equal(info.nextId, 'c');
  assert.equal(info.style, null);
  assert.equal(info.className, '');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a panel without element children receives the link at its end', async () => {
  const { page } = await openPage('<body><div id="panel" class="vorn-app__menu-panel">texte seul</div></body>');
  const info = await linkInfo(page);
  assert.equal(info.parentId, 'panel');
  assert.equal(info.nextId, null);
  await page.close();
});

// The declarations of PILL_STYLE as the browser reads them.
const pillDeclarations = (page) =>
  page.evaluate((text) => {
    const probe = document.createElement('a');
    probe.style.cssText = text;
    return probe.style.cssText;
  }, PILL_STYLE);

// Where the link is drawn and how it looks, with the window's size.
const pillLook = (page) =>
  page.evaluate(() => {
    const link = document.getElementById('vorn-desktop-server');
    const box = link.getBoundingClientRect();
    const style = getComputedStyle(link);
    return {
      position: style.position,
      fromRight: window.innerWidth - box.right,
      fromBottom: window.innerHeight - box.bottom,
      zIndex: style.zIndex,
      border: style.border,
      borderRadius: style.borderRadius,
      padding: style.padding,
      color: style.color,
      background: style.backgroundColor,
      font: [style.fontWeight, style.fontSize],
      textDecoration: style.textDecorationLine,
    };
  });

const PILL_LOOK = {
  position: 'fixed',
  fromRight: 12,
  fromBottom: 12,
  zIndex: '2000',
  border: '1px solid rgb(203, 208, 221)',
  borderRadius: '20px',
  padding: '6px 12px',
  color: 'rgb(11, 37, 69)',
  background: 'rgb(255, 255, 255)',
  font: ['600', '12px'],
  textDecoration: 'none',
};

test('without a menu panel the link is the fixed pill at the end of the body, also under a strict style policy', async () => {
  const cases = [
    { name: 'no policy', headers: {} },
    { name: "style-src 'self'", headers: { 'content-security-policy': "style-src 'self'" } },
    { name: "default-src 'self'", headers: { 'content-security-policy': "default-src 'self'" } },
  ];
  for (const { name, headers } of cases) {
    const { page, errors } = await openPage('<body><main id="m">Connexion</main><footer id="f"></footer></body>', { headers });
    const info = await linkInfo(page);
    assert.equal(info.count, 1, name);
    assert.equal(info.styleObject, await pillDeclarations(page), name);
    assert.equal(info.isLastOfBody, true, name);
    assert.equal(info.href, ORIGIN + ROUTE, name);
    assert.deepEqual(await pillLook(page), PILL_LOOK, name);
    assert.deepEqual(errors, [], name);
    await page.close();
  }
});

test('a document that already holds the id gets nothing more', async () => {
  const { page } = await openPage('<body><span id="vorn-desktop-server">déjà là</span></body>');
  const info = await linkInfo(page);
  assert.equal(info.count, 1);
  assert.equal(info.text, 'déjà là');
  await page.close();
});

test('the route comes from the description object, with the fixed route as fallback', async () => {
  const cases = [
    { prelude: 'window.VORNDesktopShell=Object.freeze({settingsRoute:"/autre/"});\n', href: '/autre/' },
    { prelude: 'window.VORNDesktopShell=Object.freeze({settingsRoute:""});\n', href: ROUTE },
    { prelude: 'window.VORNDesktopShell=Object.freeze({settingsRoute:42});\n', href: ROUTE },
    { prelude: '', href: ROUTE },
  ];
  for (const { prelude, href } of cases) {
    const { page, errors } = await openPage('<body></body>', { prelude: prelude + toolbar });
    const info = await linkInfo(page);
    assert.equal(info.rawHref, href, `prelude ${JSON.stringify(prelude)}`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('run after the document has loaded, the link is added at once', async () => {
  const { page } = await openPage('<body><p>chargé</p></body>', { prelude: '' });
  assert.equal((await linkInfo(page)).count, 0);
  await page.evaluate(toolbar);
  const info = await linkInfo(page);
  assert.equal(info.count, 1);
  assert.equal(info.styleObject, await pillDeclarations(page));
  await page.close();
});

test('the load listener runs once: a second load event adds nothing', async () => {
  const { page } = await openPage('<body></body>');
  await page.evaluate(() => {
    document.getElementById('vorn-desktop-server').remove();
    window.dispatchEvent(new Event('load'));
  });
  assert.equal((await linkInfo(page)).count, 0);
  await page.close();
});

test('the script defines no global name', async () => {
  const names = async (prelude) => {
    const { page } = await openPage('<body></body>', { prelude });
    const keys = await page.evaluate(() => Object.getOwnPropertyNames(window).sort());
    await page.close();
    return keys;
  };
  const without = await names(SHELL_OBJECT);
  const withToolbar = await names(SHELL_OBJECT + toolbar);
  assert.deepEqual(withToolbar, without);
});

test('a document without a body and without a panel gets no link and raises nothing', async () => {
  // An SVG image: Chromium shows plain XML through its own viewer page, which has a body.
  const { page, errors } = await openPage('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>', {
    contentType: 'image/svg+xml',
    path: '/agenda/image.svg',
  });
  const count = await page.evaluate(() => document.querySelectorAll('#vorn-desktop-server').length);
  assert.equal(count, 0);
  assert.deepEqual(errors, []);
  await page.close();
});
