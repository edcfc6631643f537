// Chooses an item of a window's menu bar from the keyboard of the test
// display (XTEST), as a user does: Alt starts the bar's keyboard navigation,
// Right moves to the submenu, Down opens it with its first item active, Down
// moves on to the item and Return chooses it. The arrows skip separators, so
// `item` counts the submenu's items without them.
//
//   await chooseMenuItem(app, { window, page, submenu: 0, item: 1 });
//
// window: the top-level X window ({ id }) whose menu bar is used; page: the
// DevTools session of its web view, which tells when the window has the focus.
import { waitFor } from './harness.mjs';

const KEY = { Alt_L: 0xffe9, Right: 0xff53, Down: 0xff54, Return: 0xff0d };

// Ids of the application's shown top-level windows (menus open as windows of their own).
async function shownWindows(app) {
  return new Set((await app.windowsOf()).filter((w) => w.viewable).map((w) => w.id));
}

export async function chooseMenuItem(app, { window, page, submenu, item }) {
  const x = await app.x11();
  await x.setInputFocus(window.id);
  await waitFor(() => page.evaluate('document.hasFocus()'), { what: 'the focus in the window' });

  const before = await shownWindows(app);
  await x.typeKeys([KEY.Alt_L]);
  for (let i = 0; i < submenu; i++) await x.typeKeys([KEY.Right]);
  await x.typeKeys([KEY.Down]);
  const popup = await waitFor(
    async () => [...(await shownWindows(app))].find((id) => !before.has(id)),
    { what: `the submenu ${submenu}` }
  );
  for (let i = 0; i < item; i++) await x.typeKeys([KEY.Down]);
  await x.typeKeys([KEY.Return]);
  await waitFor(async () => !(await shownWindows(app)).has(popup), { what: `the submenu ${submenu} to close` });
}
