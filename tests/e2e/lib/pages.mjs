// What the end-to-end tests do in and ask of one page over its DevTools
// session (lib/harness.mjs PageSession): wait for a document, check that a
// refused address leaves the page where it was, and click and type as the
// user would.
import assert from 'node:assert/strict';
import { sleep, waitFor } from './harness.mjs';

// Waits until the page's document is `address` and has loaded (a new web
// view first holds its initial about:blank document).
export async function waitForDocument(page, address) {
  await waitFor(
    () => page.evaluate(`location.href === ${JSON.stringify(address)} && document.readyState === 'complete'`),
    { what: `the document ${address}` }
  );
}

// Waits until the page's script sees its window as `state` ("visible", or
// "hidden" while the shell hides the window).
export async function waitForVisibility(page, state) {
  await waitFor(async () => (await page.evaluate('document.visibilityState')) === state, {
    what: `the page ${state}`,
  });
}

// Tries `address` in the page, typed (`how` "typed": a navigation as the
// address bar makes it) or assigned by the page's script ("script"), and
// checks that the page comes back to `home` and stays there. The web engine
// shows some documents (about:) before the window can refuse them, so the
// page may leave for a moment: the check waits for the attempt, then for
// `home` loaded, then looks again a little later.
export async function expectReturns(page, address, how, home) {
  await (how === 'typed'
    ? page.navigate(address)
    : page.evaluate(`location.href = ${JSON.stringify(address)}; true`)
  ).catch(() => {});
  await sleep(400);
  await waitForDocument(page, home);
  await sleep(300);
  assert.equal(await page.evaluate('location.href'), home, `${address} (${how}): the page left again`);
}

// Presses the left mouse button at (x, y) of the page until `clicked` (an
// expression of the page, or a function that answers it) is true. A freshly
// shown page may drop input that arrives before its first frames are drawn,
// so the press is sent again.
async function pressUntil(page, [x, y], clicked, what) {
  const isClicked = typeof clicked === 'function' ? clicked : () => page.evaluate(clicked);
  for (let attempt = 0; attempt < 10; attempt += 1) {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
    const deadline = Date.now() + 500;
    while (Date.now() < deadline) {
      if (await isClicked()) return;
      await sleep(50);
    }
  }
  throw new Error(`${what} received no click`);
}

// The centre of a box of the page, once two frames have laid it out.
const centreOf = (box) => `new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const rect = (${box}).getBoundingClientRect();
    resolve([rect.x + rect.width / 2, rect.y + rect.height / 2]);
  })))`;

// Clicks the element `selector` as the user would: a real mouse click, so
// that the web view treats it as a user gesture.
export async function clickElement(page, selector) {
  await page.evaluate(`(() => {
    const element = document.querySelector(${JSON.stringify(selector)});
    element.scrollIntoView({ block: 'center' });
    window.__clicks = 0;
    element.addEventListener('click', () => (window.__clicks += 1), { capture: true });
  })()`);
  const point = await page.evaluate(centreOf(`document.querySelector(${JSON.stringify(selector)})`));
  await pressUntil(page, point, 'window.__clicks > 0', `the element ${selector}`);
}

// Clicks the element with this id.
export function click(page, id) {
  return clickElement(page, `[id=${JSON.stringify(id)}]`);
}

// Clicks in the middle of the element `selector` until `clicked` is true:
// an expression of the page (a frame: what it reports to its parent), or a
// function (a link that leaves the page: what its server has served).
export async function clickUntil(page, selector, clicked) {
  const point = await page.evaluate(centreOf(`document.querySelector(${JSON.stringify(selector)})`));
  await pressUntil(page, point, clicked, `the element ${selector}`);
}

// Types `text` into the element that has the focus, as an input method
// commits it.
export function typeText(page, text) {
  return page.send('Input.insertText', { text });
}
