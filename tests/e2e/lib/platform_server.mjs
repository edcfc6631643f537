// A test platform server: HTTPS on 127.0.0.1 with a random port (or the one
// asked for), serving small HTML pages under the platform's app paths, and
// recording every request it answered.
//
//   const issued = await ca.issue('platform');
//   const platform = await startPlatformServer({ cert: issued.certPem, key: issued.keyPem });
//   platform.origin                      // "https://127.0.0.1:PORT"
//   platform.url('/agenda/links/')       // a page of that origin
//   platform.otherOrigin                 // "https://localhost:PORT": same server, another origin
//   platform.served('/agenda/')          // requests whose path (without query) matches
//   await platform.close();
//
// Pages (any path may also be replaced with `setPage(path, body)`, served as
// HTML unless `setPage(path, body, { contentType })` names another type, made
// a 302 redirect with `setRedirect(path, location)`, a download that breaks
// off with `setBrokenDownload(path)`, or a download with a Content-Disposition
// of the test's own, sent slowly, with `setDownload(path, { disposition, body, pauseMs })`):
//   /agenda/links/          links of every kind (app page, other page of the server,
//                           other origin, mailto:, tel:, target=_blank, window.open, settings route)
//   /agenda/menu/           a page with the account menu panel ".vorn-app__menu-panel"
//   /agenda/frame/          a page holding a same-origin frame (/agenda/frame-inner/)
//   /media/<name>           a download (attachment) named <name>
//   anything else           a plain page whose title is the `title` query parameter,
//                           or "Page " and the path
import https from 'node:https';
import { once } from 'node:events';

export const SETTINGS_ROUTE = '/__vorn_desktop_server_settings__';
const HTML = 'text/html; charset=utf-8';

const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

function document(title, body) {
  return `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head>` +
    `<body>${body}</body></html>`;
}

function builtInPage(pathname, search, { otherOrigin }) {
  if (pathname === '/agenda/links/') {
    return document('Liens', [
      '<h1 id="where">/agenda/links/</h1>',
      '<a id="app-link" href="/agenda/notes/">Notes</a>',
      '<a id="non-app" href="/aide/">Aide</a>',
      `<a id="other-origin" href="${otherOrigin}/agenda/">Autre serveur</a>`,
      '<a id="mailto" href="mailto:greffe@example.org?subject=Audience">Écrire</a>',
      '<a id="tel" href="tel:+33123456789">Appeler</a>',
      '<a id="blank-app" href="/agenda/audiences/?vue=2" target="_blank">Nouvelle fenêtre</a>',
      '<a id="blank-other" href="/aide/nouvelle/" target="_blank">Aide ailleurs</a>',
      `<a id="settings-route" href="${SETTINGS_ROUTE}">Réglages</a>`,
      '<button id="open-window" onclick="window.open(\'/agenda/notes/?via=open\')">Ouvrir</button>',
    ].join('\n'));
  }
  if (pathname === '/agenda/menu/') {
    return document('Menu', [
      '<header><div class="vorn-app__menu-panel" id="panel">',
      '<a id="profile" href="/agenda/profil/">Profil</a>',
      '<a id="help" href="/agenda/aide/">Aide</a>',
      '<a id="logout" href="/logout/">Déconnexion</a>',
      '</div></header>',
    ].join('\n'));
  }
  if (pathname === '/agenda/frame/') {
    return document('Cadre', '<h1 id="where">/agenda/frame/</h1><iframe id="frame" src="/agenda/frame-inner/"></iframe>');
  }
  const params = new URLSearchParams(search);
  const title = params.get('title') ?? `Page ${pathname}`;
  return document(title, `<h1 id="where">${escapeHtml(pathname + search)}</h1>`);
}

export async function startPlatformServer({ cert, key, host = '127.0.0.1', port: wanted = 0 }) {
  const requests = [];
  const pages = new Map();
  const redirects = new Map();
  const broken = new Set();
  const downloads = new Map();
  let port;

  const server = https.createServer({ cert, key }, (request, response) => {
    const address = new URL(request.url, `https://${request.headers.host ?? host}`);
    requests.push({ method: request.method, host: request.headers.host, path: address.pathname, search: address.search });

    if (redirects.has(address.pathname)) {
      response.writeHead(302, { location: redirects.get(address.pathname), 'cache-control': 'no-store' });
      response.end();
      return;
    }
    if (broken.has(address.pathname)) {
      // Part of the announced body, then the connection drops.
      response.writeHead(200, {
        'content-type': 'application/octet-stream',
        'content-disposition': 'attachment; filename="interrompu.bin"',
        'content-length': 65536,
      });
      response.write(Buffer.alloc(4096, 0x41));
      setTimeout(() => response.socket?.destroy(), 100);
      return;
    }
    if (downloads.has(address.pathname)) {
      // Half the body, a pause, then the rest: the download stays running
      // for the pause. The body may depend on the request's query.
      const { disposition, body, pauseMs } = downloads.get(address.pathname);
      const bytes = Buffer.from(typeof body === 'function' ? body(address.searchParams) : body);
      response.writeHead(200, {
        'content-type': 'application/octet-stream',
        'content-disposition': disposition,
        'content-length': bytes.length,
        'cache-control': 'no-store',
      });
      const half = Math.floor(bytes.length / 2);
      response.write(bytes.subarray(0, half));
      setTimeout(() => response.end(bytes.subarray(half)), pauseMs);
      return;
    }
    if (address.pathname.startsWith('/media/')) {
      const name = decodeURIComponent(address.pathname.slice('/media/'.length)) || 'fichier';
      const body = `contenu de ${name}\n`;
      response.writeHead(200, {
        'content-type': 'application/octet-stream',
        'content-disposition':
          `attachment; filename="${name.replace(/[^\x20-\x7e]|["\\]/g, '_')}"; filename*=UTF-8''${encodeURIComponent(name)}`,
        'content-length': Buffer.byteLength(body),
      });
      response.end(body);
      return;
    }
    const { body, contentType } = pages.get(address.pathname) ?? {
      body: builtInPage(address.pathname, address.search, { otherOrigin: `https://localhost:${port}` }),
      contentType: HTML,
    };
    response.writeHead(200, { 'content-type': contentType, 'cache-control': 'no-store' });
    response.end(body);
  });
  server.listen(wanted, host);
  await once(server, 'listening');
  port = server.address().port;
  const origin = `https://${host}:${port}`;

  return {
    port,
    origin,
    // Another origin served by this same server (the certificate covers both names).
    otherOrigin: `https://localhost:${port}`,
    url: (path) => origin + path,
    requests,
    // Requests whose path (without query) is `path`, on any of the server's names.
    served: (path) => requests.filter((r) => r.path === path),
    setPage(path, body, { contentType = HTML } = {}) {
      pages.set(path, { body, contentType });
    },
    setRedirect(path, location) {
      redirects.set(path, location);
    },
    setBrokenDownload(path) {
      broken.add(path);
    },
    setDownload(path, { disposition, body, pauseMs = 0 }) {
      downloads.set(path, { disposition, body, pauseMs });
    },
    async close() {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}
