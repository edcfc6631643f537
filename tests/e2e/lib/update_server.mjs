// A test update server: HTTPS on 127.0.0.1 with a random port (certificate
// of the test CA), answering the update check of version 1.1.0 and serving
// packages, each test setting what it answers; every request is recorded.
//
//   const updates = await startUpdateServer({ cert, key });
//   updates.origin                                   // "https://127.0.0.1:PORT"
//   updates.answerCheck({ status: 200, json: {...} }) // or { status: 204 }
//   updates.publish('/setup.exe', bytes)             // a package
//   updates.served(CHECK_PATH)                        // requests of a path
//   await updates.close();
import https from 'node:https';
import { once } from 'node:events';

export const CHECK_PATH = '/api/v1/apps/updates/agenda/windows/x86_64/1.1.0/';

export async function startUpdateServer({ cert, key, host = '127.0.0.1' }) {
  const requests = [];
  const packages = new Map();
  let check = { status: 204 };

  const server = https.createServer({ cert, key }, (request, response) => {
    const address = new URL(request.url, `https://${host}`);
    requests.push({ method: request.method, path: address.pathname, headers: request.headers });
    if (address.pathname === CHECK_PATH) {
      const body = check.json === undefined ? '' : JSON.stringify(check.json);
      response.writeHead(check.status, { 'content-type': 'application/json', 'content-length': Buffer.byteLength(body) });
      response.end(body);
      return;
    }
    const bytes = packages.get(address.pathname);
    if (!bytes) {
      response.writeHead(404, { 'content-length': 0 });
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': bytes.length });
    response.end(bytes);
  });
  server.listen(0, host);
  await once(server, 'listening');
  const origin = `https://${host}:${server.address().port}`;

  return {
    origin,
    url: (path) => origin + path,
    requests,
    served: (path) => requests.filter((r) => r.path === path),
    answerCheck(answer) {
      check = answer;
    },
    publish(path, bytes) {
      packages.set(path, Buffer.from(bytes));
    },
    async close() {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}
