// Openbox on the test display: a window manager that frames windows as a
// desktop does (a title bar and borders around each client, which it
// reparents into a frame window, and _NET_FRAME_EXTENTS), with Debian's
// default configuration. Its files go under `root`, never the user's home.
//
//   const wm = await startOpenbox(display, root);
//   await wm.close();
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { X11Connection } from './x11.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startOpenbox(display, root) {
  const home = path.join(root, 'openbox');
  const child = spawn('openbox', ['--sm-disable'], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: {
      PATH: process.env.PATH,
      DISPLAY: `:${display}`,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_CACHE_HOME: path.join(home, 'cache'),
      XDG_DATA_HOME: path.join(home, 'data'),
      LANG: 'C.UTF-8',
    },
  });
  let stderr = '';
  let failure = null;
  child.stderr.on('data', (chunk) => (stderr += chunk));
  child.once('error', (error) => (failure = error));
  const close = async () => {
    if (failure || child.exitCode !== null || child.signalCode !== null) return;
    const exited = once(child, 'exit');
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
  };
  // Ready once it has announced itself on the root window (EWMH).
  const x = await X11Connection.open(display);
  try {
    const deadline = Date.now() + 15000;
    while ((await x.property(x.root, '_NET_SUPPORTING_WM_CHECK')) === null) {
      if (failure || child.exitCode !== null || Date.now() > deadline) {
        throw new Error(`openbox did not start: ${failure?.message ?? stderr}`);
      }
      await sleep(50);
    }
  } catch (error) {
    await close();
    throw error;
  } finally {
    x.close();
  }
  return { close };
}
