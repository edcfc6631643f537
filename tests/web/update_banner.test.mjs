// The update banner's script, as the shell evaluates it in a page, in
// headless Chromium with a controllable clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { useBrowser } from './lib/browser.mjs';

const ORIGIN = 'https://platform.test';
const ROUTE = '/__vorn_update__/install';
const TOOL = process.env.VORN_BANNER_TOOL ||
  path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build/bin/print_update_banner');

const run = promisify(execFile);
// The script the shell evaluates for this banner.
async function bannerScript(title, text, accept) {
  const args = accept === undefined ? [title, text] : [title, text, accept];
  return (await run(TOOL, args)).stdout;
}

const browser = useBrowser({ before, after });

// A platform page with a style sheet of its own; records the navigations to the route.
async function openPage({ html = '<body><h1>Agenda</h1></body>' } = {}) {
  const page = await browser().newPage();
  const errors = [];
  const installs = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.route(`${ORIGIN}/**`, (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === ROUTE) {
      installs.push(url.href);
      return route.fulfill({ status: 204, body: '' });
    }
    return route.fulfill({
      status: 200,
      contentType: 'text/html; charset=utf-8',
      body: `<!doctype html><html><head><style>div,button,strong{all:unset;color:red}</style></head>${html}</html>`,
    });
  });
  await page.clock.install();
  await page.goto(`${ORIGIN}/agenda/`, { waitUntil: 'load' });
  // From here on the page's time moves only when the test says so.
  await page.clock.pauseAt(new Date('2030-01-01T00:00:00Z'));
  return { page, errors, installs };
}

const banner = (page) =>
  page.evaluate(() => {
    const boxes = document.querySelectorAll('#vorn-update-banner');
    const box = boxes[0];
    if (!box) return { count: 0 };
    const [title, text, row] = box.children;
    const style = (element, names) => {
      const computed = getComputedStyle(element);
      return Object.fromEntries(names.map((name) => [name, computed.getPropertyValue(name)]));
    };
    return {
      count: boxes.length,
      parent: box.parentElement === document.body ? 'body' : box.parentElement.tagName.toLowerCase(),
      role: box.getAttribute('role'),
      live: box.getAttribute('aria-live'),
      titleTag: title.tagName.toLowerCase(),
      title: title.textContent,
      text: text.textContent,
      elementsInText: title.children.length + text.children.length,
      buttons: [...row.children].map((b) => ({ label: b.textContent, type: b.type, disabled: b.disabled })),
      box: style(box, ['position', 'right', 'bottom', 'z-index', 'max-width', 'padding-top', 'padding-bottom',
        'padding-left', 'padding-right', 'border-top-left-radius', 'background-color', 'color', 'font-size',
        'line-height', 'font-family', 'box-shadow', 'border-left-width', 'border-left-style', 'border-left-color']),
      titleStyle: style(title, ['display', 'font-size', 'margin-bottom']),
      textStyle: style(text, ['display', 'white-space', 'opacity', 'max-height', 'overflow-y']),
      rowStyle: style(row, ['display', 'column-gap', 'justify-content', 'margin-top']),
      buttonStyles: [...row.children].map((b) => style(b, ['border-top-style', 'border-top-left-radius', 'padding-top',
        'padding-left', 'font-size', 'font-weight', 'cursor', 'background-color', 'color'])),
    };
  });

test('a banner with an accept button: its look, its texts and its two buttons', async () => {
  const { page, errors } = await openPage();
  await page.evaluate(await bannerScript('Mise à jour de VORN Agenda', 'Version 1.2.0 disponible.', 'Mettre à jour'));
  const info = await banner(page);
  assert.equal(info.count, 1);
  assert.equal(info.parent, 'body');
  assert.equal(info.role, 'alertdialog');
  assert.equal(info.live, 'assertive');
  assert.equal(info.titleTag, 'strong');
  assert.equal(info.title, 'Mise à jour de VORN Agenda');
  assert.equal(info.text, 'Version 1.2.0 disponible.');
  assert.deepEqual(info.buttons, [
    { label: 'Plus tard', type: 'button', disabled: false },
    { label: 'Mettre à jour', type: 'button', disabled: false },
  ]);
  assert.deepEqual(info.box, {
    position: 'fixed', right: '18px', bottom: '18px', 'z-index': '2147483000', 'max-width': '400px',
    'padding-top': '16px', 'padding-bottom': '16px', 'padding-left': '18px', 'padding-right': '18px',
    'border-top-left-radius': '14px', 'background-color': 'rgb(11, 40, 84)', color: 'rgb(255, 255, 255)',
    'font-size': '14px', 'line-height': '20.3px', 'font-family': 'system-ui, -apple-system, "Segoe UI", sans-serif',
    'box-shadow': 'rgba(0, 0, 0, 0.35) 0px 14px 40px 0px', 'border-left-width': '5px', 'border-left-style': 'solid',
    'border-left-color': 'rgb(217, 106, 50)',
  });
  assert.deepEqual(info.titleStyle, { display: 'block', 'font-size': '15px', 'margin-bottom': '4px' });
  assert.deepEqual(info.textStyle, { display: 'block', 'white-space': 'pre-wrap', opacity: '0.92', 'max-height': '180px', 'overflow-y': 'auto' });
  assert.deepEqual(info.rowStyle, { display: 'flex', 'column-gap': '8px', 'justify-content': 'flex-end', 'margin-top': '12px' });
  const common = { 'border-top-style': 'none', 'border-top-left-radius': '999px', 'padding-top': '8px',
    'padding-left': '16px', 'font-size': '14px', 'font-weight': '700', cursor: 'pointer', color: 'rgb(255, 255, 255)' };
  assert.deepEqual(info.buttonStyles, [
    { ...common, 'background-color': 'rgba(255, 255, 255, 0.14)' },
    { ...common, 'background-color': 'rgb(217, 106, 50)' },
  ]);
  assert.deepEqual(errors, []);
});

test('markup in the title and the text is shown as characters', async () => {
  const { page } = await openPage();
  await page.evaluate(await bannerScript('<img src=x onerror="window.hit=1">', '<b>gras</b> & "guillemets"'));
  const info = await banner(page);
  assert.equal(info.title, '<img src=x onerror="window.hit=1">');
  assert.equal(info.text, '<b>gras</b> & "guillemets"');
  assert.equal(info.elementsInText, 0);
  assert.equal(await page.evaluate('window.hit'), undefined);
});

test('a line feed in the text shows as a line break', async () => {
  const { page } = await openPage();
  const height = async (text) => {
    await page.evaluate(await bannerScript('VORN Agenda', text));
    return page.evaluate(() => document.querySelector('#vorn-update-banner').children[1].getBoundingClientRect().height);
  };
  const one = await height('une ligne');
  const two = await height('une ligne\nune autre');
  assert.ok(Math.abs(two - 2 * one) < 1, `${one} then ${two}`);
});

test('the accept button disables itself and navigates once to the route on the page’s origin', async () => {
  const { page, installs } = await openPage();
  await page.evaluate(await bannerScript('Mise à jour de VORN Agenda', 'x', 'Mettre à jour'));
  const accept = page.locator('#vorn-update-banner button').nth(1);
  await accept.click();
  const info = await banner(page);
  assert.deepEqual(info.buttons[1], { label: 'Préparation…', type: 'button', disabled: true });
  await accept.click({ force: true });
  await page.evaluate(() => document.querySelector('#vorn-update-banner button:last-child').click());
  assert.deepEqual(installs, [`${ORIGIN}${ROUTE}`]);
  // The page's answer (204) leaves the page and its banner in place.
  assert.equal((await banner(page)).count, 1);
});

test('a banner without accept button closes itself after 20 seconds; one with it stays', async () => {
  const { page } = await openPage();
  await page.evaluate(await bannerScript('VORN Agenda', 'VORN Agenda est à jour.'));
  assert.deepEqual((await banner(page)).buttons, [{ label: 'Fermer', type: 'button', disabled: false }]);
  await page.clock.runFor(19999);
  assert.equal((await banner(page)).count, 1);
  await page.clock.runFor(1);
  assert.equal((await banner(page)).count, 0);

  await page.evaluate(await bannerScript('Mise à jour de VORN Agenda', 'x', 'Mettre à jour'));
  await page.clock.runFor(120000);
  assert.equal((await banner(page)).count, 1);
});

test('a page never shows two banners, and an earlier timer leaves a newer banner alone', async () => {
  const { page } = await openPage();
  await page.evaluate(await bannerScript('VORN Agenda', 'premier'));
  await page.clock.runFor(10000);
  await page.evaluate(await bannerScript('VORN Agenda', 'second'));
  let info = await banner(page);
  assert.equal(info.count, 1);
  assert.equal(info.text, 'second');
  await page.clock.runFor(10000);  // the first banner's timer runs out
  info = await banner(page);
  assert.equal(info.count, 1);
  assert.equal(info.text, 'second');
  await page.clock.runFor(10000);
  assert.equal((await banner(page)).count, 0);
});

test('the dismiss button removes the banner', async () => {
  const { page } = await openPage();
  await page.evaluate(await bannerScript('Mise à jour de VORN Agenda', 'x', 'Mettre à jour'));
  await page.locator('#vorn-update-banner button').first().click();
  assert.equal((await banner(page)).count, 0);
});

test('without a body the banner goes to the root element', async () => {
  const { page } = await openPage();
  await page.evaluate(() => document.body.remove());
  await page.evaluate(await bannerScript('VORN Agenda', 'x'));
  assert.equal((await banner(page)).parent, 'html');
});
