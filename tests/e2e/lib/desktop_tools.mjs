// The desktop's own tools, run in the application's environment: Debian's
// xdg-open in a session it treats as generic, what GIO (GLib's reader of
// desktop entries, through python3-gi) reports for the program's entry, and
// the build's installation into a prefix.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { REPO_ROOT } from './harness.mjs';

const run = promisify(execFile);

export const BUILD_DIR = process.env.VORN_BUILD_DIR || path.join(REPO_ROOT, 'build');
const CMAKE = process.env.VORN_CMAKE || 'cmake';

// Variables by which xdg-open recognises a desktop; without them it takes
// the session for a generic one (openbox, for one) and reads the handler's
// desktop entry itself.
const DESKTOP_VARIABLES = [
  'XDG_CURRENT_DESKTOP', 'XDG_SESSION_DESKTOP', 'DESKTOP_SESSION', 'KDE_FULL_SESSION', 'GNOME_DESKTOP_SESSION_ID',
  'MATE_DESKTOP_SESSION_ID', 'LXQT_SESSION_CONFIG', 'DESKTOP', 'BROWSER',
];

// Opens `address` with /usr/bin/xdg-open (package xdg-utils) in a generic
// session; resolves with { code, stdout, stderr }.
export async function xdgOpenGeneric(env, address) {
  const genericEnv = { ...env };
  for (const name of DESKTOP_VARIABLES) delete genericEnv[name];
  try {
    const { stdout, stderr } = await run('/usr/bin/xdg-open', [address], { env: genericEnv, timeout: 60000 });
    return { code: 0, stdout, stderr };
  } catch (error) {
    return { code: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

const GIO_SCRIPT = `
import json, sys
import gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio
info = Gio.DesktopAppInfo.new(sys.argv[1])
handler = Gio.AppInfo.get_default_for_uri_scheme(sys.argv[2])
icon = info.get_icon() if info else None
print(json.dumps(None if info is None else {
    'filename': info.get_filename(),
    'shouldShow': info.should_show(),
    'noDisplay': info.get_nodisplay(),
    'icon': icon.to_string() if icon else None,
    'executable': info.get_executable(),
    'schemeHandler': handler.get_id() if handler else None,
}))
`;

// What GIO reports for the desktop entry `id` (null when it finds none) and
// for the default handler of the vorn-agenda scheme.
export async function gioAppInfo(env, id = 'app.vorn.agenda.desktop') {
  const { stdout } = await run('/usr/bin/python3', ['-c', GIO_SCRIPT, id, 'vorn-agenda'], { env });
  return JSON.parse(stdout);
}

// Installs the build into `prefix` as `cmake --install build --prefix` does.
export async function installBuild(prefix) {
  await run(CMAKE, ['--install', BUILD_DIR, '--prefix', prefix]);
}
